// Where a client reaches the service when it is told: an ssh:// address of a
// remote bench, or the name of a bench alias. Pure: the caller reads the
// environment and the alias file.
//
// Everything taken from the user is checked here against a strict alphabet, so
// that nothing of it can become an ssh option or a word of the remote shell.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

struct SshAddress {
    std::string user;         // empty: ssh's own choice (its config, else the local user)
    std::string host;         // a host name, an IPv4 address or an IPv6 address without brackets
    uint16_t port = 0;        // 0: ssh's own choice
    std::string socket_path;  // empty: the far end looks for its service the usual way

    // "user@host:port/path" with only the parts given, for messages and titles.
    std::string display() const;
};

// "ssh://[user@]host[:port][/socket/path]"; IPv6 hosts in brackets. On a bad
// address returns nothing and sets `error` to one line saying what is wrong.
std::optional<SshAddress> parse_ssh_address(std::string_view text, std::string &error);

// The bench aliases of the client's file (benches.toml), name to address text:
//
//   # comment
//   [bench.bench3]
//   address = "ssh://lab@10.1.2.3"
//
// A strict subset of TOML: table headers [bench.NAME], `address = "..."` lines,
// comments and blank lines. Returns nothing and sets `error` ("line 4: ...")
// on anything else.
std::optional<std::map<std::string, std::string>> parse_bench_aliases(std::string_view text, std::string &error);

// A bench alias name: letters, digits, '-', '_' and '.', not starting with '-'.
bool is_bench_alias_name(std::string_view name);

// What $PELLION_HOST or -H names: an ssh:// address, or an alias looked up in
// `aliases` (null when there is no alias file). `error` names the fault,
// including an alias that is not in the file.
std::optional<SshAddress> resolve_service_host(std::string_view host,
                                               const std::map<std::string, std::string> *aliases,
                                               std::string &error);

// Reads a whole file; nothing when it is not there.
using FileReader = std::function<std::optional<std::string>(const std::string &path)>;

// resolve_service_host with the aliases of the file at `alias_path` (read only
// for a name, not for an ssh:// address); a malformed file is an error naming it.
std::optional<SshAddress> resolve_service_host(std::string_view host, const std::string &alias_path,
                                               const FileReader &read_file, std::string &error);

// $XDG_CONFIG_HOME/pellion/benches.toml, else $HOME/.config/pellion/benches.toml;
// empty when neither is set.
std::string bench_aliases_path(const char *xdg_config_home, const char *home);

} // namespace protocol
