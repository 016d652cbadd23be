// The pellion-service process: start-up refusals, socket safety, clean stop,
// a corrupt state file, and many clients at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "protocol/messages.h"
#include "raw_socket.h"
#include "service_fixture.h"
#include "test_files.h"
#include "state/persisted_state.h"
#include "tidewell/client_api.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// The entry itself is examined, not what a symbolic link points to, because lstat does not follow
// links. The mask drops the file type bits but keeps setuid, setgid and sticky, so a comparison
// with 0700 also fails when one of those is set. If lstat fails, the expectation is recorded and
// the zeroed mode 0 comes back.
mode_t permissions(const std::string &path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

} // namespace

TEST(ServiceProcess, BrokenConfigRefusesToStart)
{
    // The bad serial stands on the third line of this text, after the table header and the name.
    // That is where the ":3:" in the expected message comes from, so a line added before it
    // changes the expectation.
    ServiceFixture service("[[device]]\nname = \"Bench\"\nserial = \"seven\"\n");
    EXPECT_EQ(service.run_until_exit(), 2);
    const std::string log = service.log();
    EXPECT_NE(log.find(service.config_path() + ":3: \"serial\" must be an integer"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(service.socket_path()));
}

TEST(ServiceProcess, AConfigurationThatIsAFolderRefusesToStart)
{
    // The path first holds a plain file, which has to go before a folder can take its name. The
    // service then meets a path that exists but cannot be read as text, which is a different case
    // from a missing file.
    ServiceFixture service("# replaced by a folder below\n");
    fs::remove(service.config_path());
    fs::create_directory(service.config_path());
    EXPECT_EQ(service.run_until_exit(), 2);
    const std::string log = service.log();
    EXPECT_NE(log.find("configuration error: " + service.config_path() +
                       ": cannot read the configuration file: Is a directory"),
              std::string::npos)
        << log;
}

TEST(ServiceProcess, AnOutputPipeWithoutReaderDoesNotKillIt)
{
    struct Case {
        const char *what;
        std::vector<std::string> args;
        int closed_fd;  // the output whose pipe has no reader
        int expected_exit;
    };
    // In each case the service has something to say on the output that nobody reads. The exit code
    // must be the one it gives when the message gets through: 0 after the version, 2 after the
    // configuration error.
    const Case cases[] = {
        {"version on standard output", {"--version"}, STDOUT_FILENO, 0},
        {"configuration error in the log", {"--config", "/nonexistent/pellion.toml"}, STDERR_FILENO, 2},
    };
    for (const Case &c : cases) {
        // The read end is closed before the fork, so the child inherits no reader either. A write
        // to such a pipe raises SIGPIPE, which ends a process by default, or fails with EPIPE
        // where the signal is ignored.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(ends[1], c.closed_fd);
            // execv takes an array of mutable pointers that ends in a null pointer. The strings
            // are not copied: they stay in the child's own copy of the case until the new program
            // replaces it. If execv returns, it has failed, and exit code 127 matches neither
            // expected code.
            std::vector<char *> argv{const_cast<char *>(PELLION_SERVICE_PATH)};
            for (const std::string &arg : c.args)
                argv.push_back(const_cast<char *>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(PELLION_SERVICE_PATH, argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        // A death by signal and a wrong exit code are checked apart, so that a failure tells which
        // one happened. WEXITSTATUS means something only after WIFEXITED, hence the order inside
        // the second check.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status)) << c.what << ": killed by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.expected_exit) << c.what;
    }
}

// The command line's own outcomes: the version under both names, and every
// usage error exiting 2 with one line on standard error.
TEST(ServiceProcess, CommandLineVersionAndUsageErrors)
{
    const struct {
        const char *args;
        int exit_code;
        const char *output;  // expected in what it printed
    } cases[] = {
        {"-V", 0, "pellion-service "},
        {"--version", 0, "pellion-service "},
        {"--no-such-option", 2, "--no-such-option"},
        {"--socket", 2, "--socket"},
        {"--min-client-protocol 0", 2, "--min-client-protocol"},
    };
    const std::string output_path = fs::temp_directory_path() / ("pellion-options-" + std::to_string(::getpid()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        const std::string command = std::string(PELLION_SERVICE_PATH) + " " + c.args + " >" + output_path + " 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
        std::ifstream file(output_path);
        const std::string output((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }
    fs::remove(output_path);
}

TEST(ServiceProcess, PrivateSocketOneInstanceCleanStop)
{
    ServiceFixture service;
    service.start();
    EXPECT_EQ(permissions(fs::path(service.socket_path()).parent_path()), 0700u);
    EXPECT_EQ(permissions(service.socket_path()), 0600u);

    // The second instance gets a state file of its own, so the socket is what it collides with.
    // Its standard error goes to a separate file, which keeps its message apart from the log of
    // the first instance.
    const std::string second_log = service.folder() + "/second.log";
    const std::string command = std::string(PELLION_SERVICE_PATH) + " --socket " + service.socket_path() +
                                " --state " + service.folder() + "/other-state.toml 2>" + second_log;
    // std::system returns the wait status of the shell, not a bare exit code, so the test asks
    // only for a value other than 0. The message in the log then shows that the refusal had the
    // expected reason.
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream file(second_log);
    const std::string second((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(second.find("another pellion-service already serves " + service.socket_path()), std::string::npos)
        << second;

    // The socket and the last log line are looked at only after the stop has returned, since both
    // are results of the shutdown.
    EXPECT_EQ(service.stop(), 0);
    EXPECT_FALSE(fs::exists(service.socket_path())) << "the socket is removed on SIGTERM";
    EXPECT_NE(service.log().find("stopping on SIGTERM"), std::string::npos) << service.log();
}

// A client of protocol version 1 is served as before: it greets with 1 and
// is answered, and its operations work unchanged.
TEST(ServiceProcess, VersionOneClientsAreStillServed)
{
    ServiceFixture service;
    service.start();
    RawSocket client(service.socket_path());
    ASSERT_TRUE(client.send(protocol::Hello{1}));
    // The greeting must be read before the request is sent, or the next receive would return the
    // greeting instead of the reply. std::get throws when the message is of another kind, which
    // fails the test as well.
    const auto greeting = client.receive();
    ASSERT_TRUE(greeting.has_value());
    EXPECT_EQ(std::get<protocol::HelloReply>(*greeting).status, TW_STATUS_SUCCESS);
    EXPECT_EQ(std::get<protocol::HelloReply>(*greeting).min_client_version, 1);
    ASSERT_TRUE(client.send(protocol::Request{}));
    const auto reply = client.receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(std::get<protocol::Reply>(*reply).status, TW_STATUS_SUCCESS);
}

TEST(ServiceProcess, CorruptStateFileIsReportedAndSetAside)
{
    ServiceFixture service;
    // An ofstream creates a file but not its folder, so the folder comes first. The unnamed stream
    // closes at the end of its statement, so the garbage is on file before the service starts.
    fs::create_directories(fs::path(service.state_path()).parent_path());
    std::ofstream(service.state_path()) << "\x01\x02 not a state file";
    service.start();
    EXPECT_NE(service.log().find("set aside as " + service.state_path() + ".corrupt-"), std::string::npos)
        << service.log();
    // A corrupt file must not leave the service unusable: after the start, a client can still
    // connect and change a name.
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    EXPECT_EQ(tw_set_device_name(0, "Fresh"), TW_STATUS_SUCCESS);
    tw_client_shutdown();
    // Each comparison adds 0 or 1. Exactly one match means that the file was set aside once and
    // that the later rename did not set aside another.
    size_t aside = 0;
    for (const auto &entry : fs::directory_iterator(fs::path(service.state_path()).parent_path()))
        aside += entry.path().filename().string().starts_with("state.toml.corrupt-");
    EXPECT_EQ(aside, 1u);
}

TEST(ServiceProcess, TemporariesOfKilledInstancesAreRemovedAndLoggedAtStart)
{
    ServiceFixture service;
    fs::create_directories(fs::path(service.state_path()).parent_path());
    // The child ends at once and is reaped, so its pid names no running process. It leaves through
    // _exit so that it does not run the exit handlers or flush the buffers it inherited from the
    // test program.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string leftover = service.state_path() + ".tmp-" + std::to_string(gone);
    // Both files have the same form and the same unfinished content. Only the pid in the name
    // differs, so that alone decides which one the service may remove.
    const std::string live = service.state_path() + ".tmp-" + std::to_string(::getpid());
    std::ofstream(leftover) << "format = 1\n[[dev";
    std::ofstream(live) << "format = 1\n[[dev";
    service.start();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(live)) << "this test process may still be writing it";
    EXPECT_NE(service.log().find("removed " + leftover), std::string::npos) << service.log();
}

// SIGTERM while writes are under way: every write the service took in is
// written and answered before the socket goes; one it never read is neither.
TEST(ServiceProcess, StopAnswersTheWritesUnderWay)
{
    constexpr int kClients = 16;
    std::string config = "[[device]]\nname = \"Stop Unit\"\nserial = 78\nfirmware_version = \"1.0\"\n"
                         "firmware_ean = 4260123450014\nhardware_ean = 4260123450021\n";
    // There is one interface for each client, and client c renames interface c. No write covers
    // another, so the names in the state file tell exactly whose writes arrived.
    for (int i = 0; i < kClients; ++i)
        config += "[[device.interface]]\nname = \"Port\"\ntype = \"CAN\"\n";
    ServiceFixture service(config);
    service.start();
    std::vector<std::unique_ptr<RawSocket>> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::make_unique<RawSocket>(service.socket_path()));
        clients.back()->send(protocol::Hello{});
        ASSERT_TRUE(clients.back()->receive().has_value());
    }
    // Every request is sent before any reply is read, which lets the writes pile up inside the
    // service.
    for (int c = 0; c < kClients; ++c) {
        protocol::Request rename;
        rename.op = protocol::Operation::set_interface_name;
        rename.interface_ = static_cast<uint16_t>(c);
        rename.text = "Written " + std::to_string(c);
        clients[c]->send(rename);
    }
    // Once the first write is answered, the writes that came in meanwhile are
    // on their way to disk: stop now.
    const auto first = clients[0]->receive();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::get<protocol::Reply>(*first).status, TW_STATUS_SUCCESS);
    ASSERT_EQ(service.stop(), 0);

    // The file is read only once the service has exited, so no write can still change it.
    std::ifstream file(service.state_path());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string problem;
    // A missing or empty file counts as a state without entries. Any other text must parse:
    // value() throws on a half-written file, and the test fails.
    const PersistedState state = text.empty() ? PersistedState{} : parse_state(text, problem).value();
    // The loop starts at 1 because the reply to client 0 was already taken above. Replies sent
    // before the service exited still wait in the client's socket and can be read now.
    for (int c = 1; c < kClients; ++c) {
        SCOPED_TRACE("client " + std::to_string(c));
        const auto reply = clients[c]->receive();
        const auto device = state.find(78);
        const bool written = device != state.end() && device->second.interfaces.count(static_cast<uint16_t>(c)) &&
                             device->second.interfaces.at(static_cast<uint16_t>(c)).name == "Written " + std::to_string(c);
        // The check works both ways. A reply without the name in the file is a lost write, and a
        // name in the file without a reply is a client left in doubt. Neither reply nor name is
        // accepted.
        EXPECT_EQ(reply.has_value(), written);
        if (reply) {
            EXPECT_EQ(std::get<protocol::Reply>(*reply).status, TW_STATUS_SUCCESS);
        }
    }
}

TEST(ServiceProcess, ManyClientsAndStallingOnesDoNotHoldUpOthers)
{
    ServiceFixture service;
    service.start();

    // A client that sends half a frame and one that floods without reading.
    RawSocket half(service.socket_path());
    ASSERT_TRUE(half.is_open());
    half.send(std::vector<uint8_t>{20, 0, 0, 0, 1, 'P'});
    RawSocket flood(service.socket_path());
    flood.send(protocol::Hello{});
    // It never reads, so the service soon stops reading it too: flood only
    // as far as the socket takes without blocking this test.
    for (int i = 0; i < 2000 && flood.send_without_waiting(protocol::Request{}); ++i) {
    }

    std::vector<std::unique_ptr<RawSocket>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<RawSocket>(service.socket_path()));
        ASSERT_TRUE(clients.back()->is_open()) << i;
        clients.back()->send(protocol::Hello{});
    }
    for (auto &client : clients) {
        ASSERT_TRUE(client->receive().has_value());
        client->send(protocol::Request{});
    }
    for (auto &client : clients) {
        const auto reply = client->receive();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(std::get<protocol::Reply>(*reply).value16, 4);
    }

    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    const auto start = steady_clock::now();
    uint64_t serial = 0;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
    EXPECT_LT(steady_clock::now() - start, seconds(5));
    tw_client_shutdown();
}

TEST(ServiceProcess, RefusesASocketFolderOfAnotherUser)
{
    ServiceFixture service;
    const std::string folder = service.folder() + "/theirs";
    fs::create_directories(folder);
    // Giving a folder away takes privileges that an ordinary test run lacks, so the test is
    // skipped there instead of failing.
    if (::chown(folder.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "needs root to hand a folder to another user";
    const std::string log = service.folder() + "/theirs.log";
    // The state path stays in the fixture's own folder, so the socket folder is the only place
    // that belongs to someone else.
    const std::string command = std::string(PELLION_SERVICE_PATH) + " --socket " + folder + "/service.sock --state " +
                                service.state_path() + " 2>" + log;
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream file(log);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("belongs to uid 65534"), std::string::npos) << text;
    // The refusal has to come before the socket is created: nothing may be left in the other
    // user's folder.
    EXPECT_FALSE(fs::exists(folder + "/service.sock"));
}

// One service per state file, whatever socket each serves: a second one on
// the file (or on a link to it) refuses to start and names the holder, and
// the first one's acknowledged rename survives a restart.
TEST(ServiceProcess, ASecondServiceOnTheSameStateFileRefusesToStart)
{
    ServiceFixture service;
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_device_name(0, "Kept by the first"), TW_STATUS_SUCCESS);
    tw_client_shutdown();
    const std::string link = service.folder() + "/link-to-state.toml";
    fs::create_symlink(service.state_path(), link);
    for (const std::string &state : {service.state_path(), link}) {
        SCOPED_TRACE(state);
        const std::string log = service.folder() + "/second.log";
        // Bounded: a second instance that starts would serve until stopped.
        const std::string command = "timeout 20 " + std::string(PELLION_SERVICE_PATH) + " --socket " +
                                    service.folder() + "/second.sock --state " + state + " 2>" + log;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string text = read_file(log);
        EXPECT_NE(text.find("another pellion-service (pid " + std::to_string(service.pid()) + ", socket " +
                            service.socket_path() + ") already uses the state file " + service.state_path()),
                  std::string::npos)
            << text;
        EXPECT_FALSE(fs::exists(service.folder() + "/second.sock"));
    }
    service.restart();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    char name[64] = {};
    ASSERT_EQ(tw_get_device_name(0, name, sizeof name), TW_STATUS_SUCCESS);
    EXPECT_STREQ(name, "Kept by the first");
    tw_client_shutdown();
}

// A symbolic link at the state path is written through: the link stays, its
// target (in a folder of its own) holds the names.
TEST(ServiceProcess, AStateFileBehindASymbolicLinkIsWrittenThrough)
{
    ServiceFixture service;
    const std::string target = service.folder() + "/elsewhere/kept.toml";
    fs::create_directories(fs::path(service.state_path()).parent_path());
    fs::create_symlink("../elsewhere/kept.toml", service.state_path());
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_device_name(0, "Through the link"), TW_STATUS_SUCCESS);
    tw_client_shutdown();
    EXPECT_TRUE(fs::is_symlink(service.state_path()));
    EXPECT_NE(read_file(target).find("Through the link"), std::string::npos) << read_file(target);
    EXPECT_NE(service.log().find("its target " + target + " is read and written"), std::string::npos)
        << service.log();
    service.restart();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    char name[64] = {};
    ASSERT_EQ(tw_get_device_name(0, name, sizeof name), TW_STATUS_SUCCESS);
    EXPECT_STREQ(name, "Through the link");
    tw_client_shutdown();
}

TEST(ServiceProcess, AFolderAsTheStateFileRefusesToStartAndStaysWhereItIs)
{
    ServiceFixture service;
    fs::create_directories(service.state_path());
    std::ofstream(service.state_path() + "/inside.txt") << "mine\n";
    EXPECT_EQ(service.run_until_exit(), 1);
    EXPECT_NE(service.log().find("the state file " + service.state_path() + " is a folder"), std::string::npos)
        << service.log();
    EXPECT_EQ(read_file(service.state_path() + "/inside.txt"), "mine\n");
    for (const auto &entry : fs::directory_iterator(fs::path(service.state_path()).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
}
