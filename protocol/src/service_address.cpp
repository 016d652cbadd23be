#include "protocol/service_address.h"

#include <algorithm>
#include <cctype>

namespace protocol {

namespace {

constexpr std::string_view kScheme = "ssh://";

bool is_alnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Letters, digits and the few signs that host names and user names use. A
// leading '-' would read as an option to ssh, so the first character is stricter.
bool is_plain_word(std::string_view text, std::string_view extra)
{
    if (text.empty() || text.front() == '-')
        return false;
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return is_alnum(c) || extra.find(c) != std::string_view::npos; });
}

bool is_host_name(std::string_view host)
{
    return host.size() <= 253 && is_plain_word(host, ".-_");
}

bool is_ipv6(std::string_view host)
{
    return !host.empty() && host.size() <= 45 && host.find(':') != std::string_view::npos &&
           std::all_of(host.begin(), host.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
}

bool is_user_name(std::string_view user)
{
    return user.size() <= 64 && is_plain_word(user, "._-");
}

// An absolute path of plain characters, short enough for a Unix socket address.
bool is_socket_path(std::string_view path)
{
    return path.size() >= 2 && path.size() <= 107 && path.front() == '/' &&
           std::all_of(path.begin(), path.end(),
                       [](char c) { return is_alnum(c) || std::string_view("/._-+").find(c) != std::string_view::npos; });
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string SshAddress::display() const
{
    std::string out = user.empty() ? "" : user + "@";
    out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != 0)
        out += ":" + std::to_string(port);
    return out + socket_path;
}

std::optional<SshAddress> parse_ssh_address(std::string_view text, std::string &error)
{
    if (text.substr(0, kScheme.size()) != kScheme) {
        error = "\"" + std::string(text) + "\" is not an ssh:// address";
        return std::nullopt;
    }
    std::string_view rest = text.substr(kScheme.size());
    SshAddress address;
    const size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
        address.socket_path = std::string(rest.substr(slash));
        rest = rest.substr(0, slash);
        if (!is_socket_path(address.socket_path)) {
            error = "the socket path \"" + address.socket_path +
                    "\" is not an absolute path of letters, digits and / . _ - + (at most 107 bytes)";
            return std::nullopt;
        }
    }
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        address.user = std::string(rest.substr(0, at));
        rest = rest.substr(at + 1);
        if (!is_user_name(address.user)) {
            error = "the user name \"" + address.user + "\" is not letters, digits and . _ - (not starting with -)";
            return std::nullopt;
        }
    }
    std::string_view port_text;
    bool has_port = false;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            error = "the IPv6 address in \"" + std::string(text) + "\" lacks its ]";
            return std::nullopt;
        }
        address.host = std::string(rest.substr(1, close - 1));
        if (!is_ipv6(address.host)) {
            error = "\"" + address.host + "\" is not an IPv6 address";
            return std::nullopt;
        }
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            error = "unexpected \"" + std::string(rest) + "\" after the IPv6 address";
            return std::nullopt;
        }
        has_port = !rest.empty();
        if (has_port)
            port_text = rest.substr(1);
    } else {
        const size_t colon = rest.find(':');
        address.host = std::string(rest.substr(0, colon));
        has_port = colon != std::string_view::npos;
        if (has_port)
            port_text = rest.substr(colon + 1);
        if (address.host.empty()) {
            error = "\"" + std::string(text) + "\" names no host";
            return std::nullopt;
        }
        if (!is_host_name(address.host)) {
            error = "the host \"" + address.host + "\" is not letters, digits and . - _ (not starting with -)";
            return std::nullopt;
        }
    }
    if (has_port) {
        unsigned long port = 0;
        const bool digits = !port_text.empty() && port_text.size() <= 5 &&
                            std::all_of(port_text.begin(), port_text.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        if (digits)
            port = std::stoul(std::string(port_text));
        if (!digits || port == 0 || port > 65535) {
            error = "the port \"" + std::string(port_text) + "\" is not a number from 1 to 65535";
            return std::nullopt;
        }
        address.port = static_cast<uint16_t>(port);
    }
    return address;
}

bool is_bench_alias_name(std::string_view name)
{
    return name.size() <= 64 && is_plain_word(name, "-_.");
}

std::optional<std::map<std::string, std::string>> parse_bench_aliases(std::string_view text, std::string &error)
{
    std::map<std::string, std::string> aliases;
    std::string current;  // the alias whose table the lines are in
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        const auto fail = [&](const std::string &what) {
            error = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            constexpr std::string_view prefix = "[bench.";
            if (line.substr(0, prefix.size()) != prefix || line.back() != ']')
                return fail("expected a table [bench.NAME]");
            current = std::string(line.substr(prefix.size(), line.size() - prefix.size() - 1));
            if (!is_bench_alias_name(current))
                return fail("\"" + current + "\" is not a bench name (letters, digits, - _ .)");
            if (aliases.count(current))
                return fail("bench \"" + current + "\" is defined twice");
            aliases[current];
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || trim(line.substr(0, equals)) != "address")
            return fail("expected address = \"ssh://...\"");
        if (current.empty())
            return fail("address outside a [bench.NAME] table");
        std::string_view value = trim(line.substr(equals + 1));
        if (const size_t hash = value.find('#'); hash != std::string_view::npos && value.front() == '"' &&
                                                 value.find('"', 1) < hash)
            value = trim(value.substr(0, hash));
        if (value.size() < 2 || value.front() != '"' || value.back() != '"' ||
            value.substr(1, value.size() - 2).find_first_of("\"\\") != std::string_view::npos)
            return fail("the address must be one plain double-quoted string");
        if (!aliases[current].empty())
            return fail("bench \"" + current + "\" has two addresses");
        aliases[current] = std::string(value.substr(1, value.size() - 2));
    }
    for (const auto &[name, address] : aliases) {
        if (address.empty()) {
            error = "bench \"" + name + "\" has no address";
            return std::nullopt;
        }
    }
    return aliases;
}

std::optional<SshAddress> resolve_service_host(std::string_view host,
                                               const std::map<std::string, std::string> *aliases,
                                               std::string &error)
{
    if (host.substr(0, kScheme.size()) == kScheme)
        return parse_ssh_address(host, error);
    if (!is_bench_alias_name(host)) {
        error = "\"" + std::string(host) + "\" is neither an ssh:// address nor a bench name";
        return std::nullopt;
    }
    const auto found = aliases ? aliases->find(std::string(host)) : decltype(aliases->end()){};
    if (!aliases || found == aliases->end()) {
        error = "no bench \"" + std::string(host) + "\" in the bench aliases; use ssh://[user@]host[:port] or add "
                "[bench." + std::string(host) + "] to benches.toml";
        return std::nullopt;
    }
    std::string inner;
    auto address = parse_ssh_address(found->second, inner);
    if (!address)
        error = "bench \"" + std::string(host) + "\": " + inner;
    return address;
}

std::optional<SshAddress> resolve_service_host(std::string_view host, const std::string &alias_path,
                                               const FileReader &read_file, std::string &error)
{
    std::optional<std::map<std::string, std::string>> aliases;
    if (host.substr(0, kScheme.size()) != kScheme && !alias_path.empty()) {
        if (const std::optional<std::string> text = read_file(alias_path)) {
            std::string inner;
            aliases = parse_bench_aliases(*text, inner);
            if (!aliases) {
                error = alias_path + ": " + inner;
                return std::nullopt;
            }
        }
    }
    return resolve_service_host(host, aliases ? &*aliases : nullptr, error);
}

std::string bench_aliases_path(const char *xdg_config_home, const char *home)
{
    if (xdg_config_home && *xdg_config_home == '/')
        return std::string(xdg_config_home) + "/pellion/benches.toml";
    if (home && *home == '/')
        return std::string(home) + "/.config/pellion/benches.toml";
    return {};
}

} // namespace protocol
