#include "remote_host.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "protocol/service_address.h"

std::string bench_aliases_file()
{
    return protocol::bench_aliases_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string host_argument_error(const std::string &host)
{
    std::string error;
    std::optional<std::map<std::string, std::string>> aliases;
    const std::string path = bench_aliases_file();
    if (host.rfind("ssh://", 0) != 0 && !path.empty()) {
        if (std::ifstream file(path); file) {
            std::ostringstream text;
            text << file.rdbuf();
            aliases = protocol::parse_bench_aliases(text.str(), error);
            if (!aliases)
                return path + ": " + error;
        }
    }
    if (!protocol::resolve_service_host(host, aliases ? &*aliases : nullptr, error))
        return "-H: " + error;
    return {};
}

bool service_is_remote()
{
    const char *host = std::getenv("PELLION_HOST");
    return host && *host;
}
