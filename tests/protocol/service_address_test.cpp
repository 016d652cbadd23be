// ssh:// addresses and bench aliases: what is accepted, and that nothing that
// could become an ssh option or a remote shell word gets through.
#include <gtest/gtest.h>

#include "protocol/service_address.h"

using namespace protocol;

namespace {

TEST(ServiceAddress, ParsesEachPart)
{
    struct Case {
        const char *text;
        SshAddress expected;
    };
    const Case cases[] = {
        {"ssh://bench3", {"", "bench3", 0, ""}},
        {"ssh://lab@10.1.2.3", {"lab", "10.1.2.3", 0, ""}},
        {"ssh://lab@10.1.2.3:2222", {"lab", "10.1.2.3", 2222, ""}},
        {"ssh://lab.x_y@bench-3.lab.example:22/run/pellion/service.sock",
         {"lab.x_y", "bench-3.lab.example", 22, "/run/pellion/service.sock"}},
        {"ssh://[::1]:2200/tmp/s.sock", {"", "::1", 2200, "/tmp/s.sock"}},
        {"ssh://u@[fe80::1]", {"u", "fe80::1", 0, ""}},
    };
    for (const Case &c : cases) {
        std::string error;
        const auto parsed = parse_ssh_address(c.text, error);
        ASSERT_TRUE(parsed) << c.text << ": " << error;
        EXPECT_EQ(parsed->user, c.expected.user) << c.text;
        EXPECT_EQ(parsed->host, c.expected.host) << c.text;
        EXPECT_EQ(parsed->port, c.expected.port) << c.text;
        EXPECT_EQ(parsed->socket_path, c.expected.socket_path) << c.text;
    }
    std::string error;
    EXPECT_EQ(parse_ssh_address("ssh://u@[fe80::1]:22/s.sock", error)->display(), "u@[fe80::1]:22/s.sock");
}

TEST(ServiceAddress, RefusesWhatCouldBecomeAnOptionOrAShellWord)
{
    struct Case {
        const char *text;
        const char *error_part;
    };
    const Case cases[] = {
        {"bench3", "not an ssh:// address"},
        {"ssh://", "names no host"},
        {"ssh://-oProxyCommand=sh", "not starting with -"},
        {"ssh://-p", "not starting with -"},
        {"ssh://-l@host", "user name"},
        {"ssh://host;reboot", "host"},
        {"ssh://ho st", "host"},
        {"ssh://$(reboot)", "host"},
        {"ssh://a b@host", "user name"},
        {"ssh://host:0", "port"},
        {"ssh://host:65536", "port"},
        {"ssh://host:22x", "port"},
        {"ssh://host:", "port"},
        {"ssh://host/run/x;reboot", "socket path"},
        {"ssh://host/run/$(id)", "socket path"},
        {"ssh://host/run/'x'", "socket path"},
        {"ssh://host/", "socket path"},
        {"ssh://[::1", "lacks its ]"},
        {"ssh://[::1]x", "unexpected"},
        {"ssh://[host]", "not an IPv6 address"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(parse_ssh_address(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.text << ": " << error;
    }
}

TEST(BenchAliases, ReadsTablesAndRefusesAnythingElse)
{
    std::string error;
    const auto aliases = parse_bench_aliases("# desk\n\n[bench.bench3]\naddress = \"ssh://lab@10.1.2.3\"  # third\n"
                                             "[bench.rig-1]\r\n  address=\"ssh://rig1:2222\"\r\n",
                                             error);
    ASSERT_TRUE(aliases) << error;
    EXPECT_EQ(*aliases, (std::map<std::string, std::string>{{"bench3", "ssh://lab@10.1.2.3"}, {"rig-1", "ssh://rig1:2222"}}));

    struct Case {
        const char *text;
        const char *error_part;
    };
    const Case cases[] = {
        {"address = \"ssh://x\"\n", "line 1: address outside"},
        {"[benches.x]\n", "line 1: expected a table"},
        {"[bench.-x]\n", "not a bench name"},
        {"[bench.a]\naddress = ssh://x\n", "line 2: the address must be"},
        {"[bench.a]\naddress = \"ssh://x\\\"\"\n", "line 2: the address must be"},
        {"[bench.a]\nhost = \"x\"\n", "line 2: expected address"},
        {"[bench.a]\naddress = \"ssh://x\"\naddress = \"ssh://y\"\n", "line 3: bench \"a\" has two"},
        {"[bench.a]\naddress = \"ssh://x\"\n[bench.a]\n", "line 3: bench \"a\" is defined twice"},
        {"[bench.a]\n", "bench \"a\" has no address"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(parse_bench_aliases(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.text << ": " << error;
    }
}

TEST(BenchAliases, ResolveAnAddressOrAName)
{
    const std::map<std::string, std::string> aliases{{"bench3", "ssh://lab@10.1.2.3"}, {"broken", "ssh://-x"}};
    std::string error;
    EXPECT_EQ(resolve_service_host("bench3", &aliases, error)->host, "10.1.2.3");
    EXPECT_EQ(resolve_service_host("ssh://other", &aliases, error)->host, "other");
    EXPECT_FALSE(resolve_service_host("bench4", &aliases, error));
    EXPECT_NE(error.find("no bench \"bench4\""), std::string::npos) << error;
    EXPECT_FALSE(resolve_service_host("bench3", nullptr, error));
    EXPECT_FALSE(resolve_service_host("broken", &aliases, error));
    EXPECT_NE(error.find("bench \"broken\": the host"), std::string::npos) << error;
    EXPECT_FALSE(resolve_service_host("-oX", &aliases, error));

    // The file is read only for a name, and a malformed one names itself.
    int reads = 0;
    const FileReader reader = [&](const std::string &) -> std::optional<std::string> {
        ++reads;
        return std::string("[bench.b]\naddress = 1\n");
    };
    EXPECT_TRUE(resolve_service_host("ssh://x", "/c/benches.toml", reader, error));
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(resolve_service_host("b", "/c/benches.toml", reader, error));
    EXPECT_EQ(error.substr(0, 24), "/c/benches.toml: line 2:");

    EXPECT_EQ(bench_aliases_path("/x", "/home/u"), "/x/pellion/benches.toml");
    EXPECT_EQ(bench_aliases_path(nullptr, "/home/u"), "/home/u/.config/pellion/benches.toml");
    EXPECT_EQ(bench_aliases_path("", nullptr), "");
}

} // namespace
