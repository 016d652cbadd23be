#include "remote_bench.h"

BenchArgument bench_argument(const std::vector<std::string_view> &arguments)
{
    BenchArgument result;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "-H" || argument == "--host") {
            if (i + 1 == arguments.size()) {
                result.error = std::string(argument) + " needs an address: ssh://[user@]host[:port] or a bench name";
                return result;
            }
            result.host = std::string(arguments[++i]);
        } else if (argument.substr(0, 7) == "--host=") {
            result.host = std::string(argument.substr(7));
        } else if (argument.size() > 2 && argument.substr(0, 2) == "-H") {
            result.host = std::string(argument.substr(2));
        } else {
            result.rest.push_back(argument);
        }
    }
    return result;
}

std::string window_caption(std::string_view caption, std::string_view host)
{
    std::string out(caption);
    if (!host.empty())
        out += " \u2014 " + std::string(host);
    return out;
}
