// The ssh command line and the explanations of failures, without ssh.
#include <gtest/gtest.h>

#include <algorithm>

#include "ssh_command.h"
#include "ssh_failure.h"

namespace {

protocol::SshAddress address(std::string user, std::string host, uint16_t port, std::string path)
{
    return {std::move(user), std::move(host), port, std::move(path)};
}

TEST(SshCommand, HostAfterDoubleDashAndRemoteWordsQuoted)
{
    const auto line = ssh_command_line(ssh_command_words("ssh -F /t/cfg"), "/run/user/1/pellion/ssh",
                                       address("lab", "10.1.2.3", 2222, "/run/p/s.sock"));
    const auto dashes = std::find(line.begin(), line.end(), "--");
    ASSERT_NE(dashes, line.end());
    ASSERT_EQ(line.end() - dashes, 3) << "-- then the host and the one remote command";
    EXPECT_EQ(dashes[1], "10.1.2.3");
    EXPECT_EQ(dashes[2], "'pellion-service' '--dial-stdio' '--socket' '/run/p/s.sock'");
    // The user's words first (ssh keeps the first value of an option), then ours.
    EXPECT_EQ((std::vector<std::string>(line.begin(), line.begin() + 3)), (std::vector<std::string>{"ssh", "-F", "/t/cfg"}));
    for (const char *option : {"BatchMode=yes", "ControlMaster=auto", "ControlPath=/run/user/1/pellion/ssh/%C",
                               "ClearAllForwardings=yes"})
        EXPECT_NE(std::find(line.begin(), dashes, option), dashes) << option;
    const std::vector<std::string> user{"-l", "lab"}, port{"-p", "2222"};
    EXPECT_NE(std::search(line.begin(), dashes, user.begin(), user.end()), dashes);
    EXPECT_NE(std::search(line.begin(), dashes, port.begin(), port.end()), dashes);

    const auto plain = ssh_command_line({"ssh"}, "", address("", "bench", 0, ""));
    EXPECT_EQ(plain.back(), "'pellion-service' '--dial-stdio'");
    EXPECT_NE(std::find(plain.begin(), plain.end(), "ControlMaster=no"), plain.end());
    EXPECT_EQ(std::find(plain.begin(), plain.end(), "-l"), plain.end());
    EXPECT_EQ(std::find(plain.begin(), plain.end(), "-p"), plain.end());

    EXPECT_EQ(ssh_command_words(nullptr), std::vector<std::string>{"ssh"});
    EXPECT_EQ(ssh_command_words("  "), std::vector<std::string>{"ssh"});
    EXPECT_EQ(ssh_command_words(" /opt/ssh\t-v "), (std::vector<std::string>{"/opt/ssh", "-v"}));
}

TEST(SshCommand, ControlFolderPlainAndShort)
{
    EXPECT_TRUE(usable_control_folder("/run/user/1000/pellion/ssh"));
    EXPECT_FALSE(usable_control_folder(""));
    EXPECT_FALSE(usable_control_folder("relative/ssh"));
    EXPECT_FALSE(usable_control_folder("/run/user/a b/ssh"));
    EXPECT_FALSE(usable_control_folder("/run/user/%h/ssh"));
    EXPECT_FALSE(usable_control_folder("/" + std::string(60, 'x')));
}

TEST(SshFailure, EachCauseSaysWhatToDo)
{
    struct Case {
        const char *name;
        SshOutcome outcome;
        const char *expected_part;
    };
    const Case cases[] = {
        {"ssh missing", {false, -1, ""}, "install openssh-client, or set $PELLION_SSH"},
        {"host unknown", {true, 255, "ssh: Could not resolve hostname b3: Name or service not known\n"},
         "host b3 is not known: check the address"},
        {"host key changed",
         {true, 255,
          "@@@@@@\n@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\n@@@@@@\nHost key verification failed.\n"},
         "ssh-keygen -R b3"},
        {"host key not known", {true, 255, "No ED25519 host key is known for b3 and you have requested strict checking.\nHost key verification failed.\n"},
         "is not known yet: run ssh b3 once"},
        {"key refused", {true, 255, "lab@b3: Permission denied (publickey).\n"}, "refused the login: put your public key"},
        {"port closed", {true, 255, "ssh: connect to host b3 port 22: Connection refused\n"}, "nothing accepts SSH on"},
        {"no route", {true, 255, "ssh: connect to host b3 port 22: No route to host\n"}, "cannot be reached"},
        {"no service", {true, kBridgeNoServiceExit, "pellion-service --dial-stdio: no service answers at /x\n"},
         "no pellion-service answers on lab@b3: start it there"},
        {"no bridge", {true, 127, "bash: line 1: pellion-service: command not found\n"}, "is not installed on lab@b3"},
        {"old bridge", {true, 109, "The following argument was not expected: --dial-stdio\nRun with --help for more information.\n"},
         "too old to bridge"},
    };
    for (const Case &c : cases) {
        const std::string line = explain_ssh_open_failure(address("lab", "b3", 0, ""), "ssh", c.outcome);
        EXPECT_NE(line.find(c.expected_part), std::string::npos) << c.name << ": " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << c.name << ": " << line;
    }
    // ssh's own last line comes along, the banner's frame does not.
    EXPECT_NE(explain_ssh_open_failure(address("", "b3", 0, ""), "ssh", cases[2].outcome)
                  .find("[Host key verification failed.]"),
              std::string::npos);
    EXPECT_NE(explain_ssh_drop(address("", "b3", 0, ""), {true, -1, ""}).find("the next call connects again"),
              std::string::npos);
}

} // namespace
