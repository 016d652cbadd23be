#include "remote_host.h"

#include <cstdlib>

#include "tidewell/service_host_check.h"

std::string host_argument_error(const std::string &host)
{
    const std::string error = service_host_error(host);
    return error.empty() ? error : "-H: " + error;
}

bool service_is_remote()
{
    const char *host = std::getenv("PELLION_HOST");
    return host && *host;
}
