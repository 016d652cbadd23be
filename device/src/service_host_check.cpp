#include "tidewell/service_host_check.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "protocol/service_address.h"

std::string service_host_error(const std::string &host)
{
    std::string error;
    const auto read_file = [](const std::string &path) -> std::optional<std::string> {
        std::ifstream file(path);
        if (!file)
            return std::nullopt;
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    if (!protocol::resolve_service_host(
            host, protocol::bench_aliases_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), read_file, error))
        return error.empty() ? "names no bench" : error;
    return {};
}
