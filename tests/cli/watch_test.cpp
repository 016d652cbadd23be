// `pellionctl watch` against a real service: each change another client makes
// is exactly one line, a service that goes and comes back is one line each
// followed by what changed meanwhile, and SIGINT ends the watch with exit 0.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "service_fixture.h"
#include "tidewell/client_api.h"
#include "test_files.h"

namespace {

using namespace std::chrono_literals;

// One device with an Ethernet port that has no partner (its link stays down,
// so a mode change changes only the configured modes) and a CAN port.
const char *const one_device = R"toml(
[[device]]
name = "Watched"
serial = 4004
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021

  [[device.interface]]
  name = "Port"
  type = "T1"
  mode = 0x0284

  [[device.interface]]
  name = "CAN"
  type = "CAN"
)toml";

const char *const second_device = R"toml(
[[device]]
name = "Newcomer"
serial = 5005
firmware_version = "1.0"
firmware_ean = 4260123450113
hardware_ean = 4260123450120
)toml";

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A running `pellionctl watch`, its output collected in files, or its
// standard output a pipe nobody reads (`... | head -1` after head has ended).
class WatchRun {
public:
    enum class Output { File, ClosedPipe };

    // `interval`: how often a gone service is tried again (and an old one polled).
    explicit WatchRun(std::vector<std::string> args, Output output = Output::File, std::string interval = "0.05")
    {
        int pipe_ends[2] = {-1, -1};
        if (output == Output::ClosedPipe && ::pipe(pipe_ends) != 0)
            throw std::runtime_error("pipe failed");
        char pattern[] = "/tmp/pellionctl-watch-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        args.insert(args.begin(), {PELLIONCTL_PATH, "watch", "--interval", interval});
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (output == Output::ClosedPipe) {
                ::dup2(pipe_ends[1], STDOUT_FILENO);
                ::close(pipe_ends[0]);
            } else {
                ::dup2(::open((folder_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
            }
            ::dup2(::open((folder_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (output == Output::ClosedPipe) {
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
        }
    }
    ~WatchRun()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove_all(folder_);
    }

    std::vector<std::string> lines() const { return lines_of(read_file(folder_ + "/out")); }
    std::string err() const { return read_file(folder_ + "/err"); }

    // Waits until stdout holds `count` lines (true) or 10 s have passed.
    bool wait_for_lines(size_t count) const
    {
        return wait_until([&] { return lines().size() >= count; });
    }
    // Waits until the first poll is done and the watch has said so.
    bool wait_until_watching() const
    {
        return wait_until([&] { return err().find("watching") != std::string::npos; });
    }

    // SIGINT, then the exit code.
    int interrupt()
    {
        ::kill(pid_, SIGINT);
        return exit_code();
    }

    // The exit code once it has ended, or -1 when it did not end within 10 s
    // or not by exit.
    int exit_code()
    {
        int status = 0;
        if (!wait_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }))
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    template <typename Condition>
    static bool wait_until(Condition done)
    {
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > give_up)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    std::string folder_;
    pid_t pid_ = -1;
};

} // namespace

class WatchTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        service.start();
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    }
    void TearDown() override { tw_client_shutdown(); }

    std::vector<std::string> args() const
    {
        return GetParam() ? std::vector<std::string>{"--json"} : std::vector<std::string>{};
    }

    ServiceFixture service{one_device};
};

// What a service line says: the JSON event, or the text between the time and
// a colon.
std::string service_event(const std::string &line, bool json)
{
    if (json)
        return nlohmann::json::parse(line)["event"];
    const size_t time_end = line.find(' ');
    return line.substr(time_end + 1, line.find(':', time_end) - time_end - 1);
}

TEST_P(WatchTest, EachChangeOfAnotherClientIsOneLine)
{
    WatchRun watch(args());
    ASSERT_TRUE(watch.wait_until_watching()) << watch.err();
    EXPECT_EQ(watch.lines(), std::vector<std::string>{}) << "no line before a change";

    uint16_t count = 0;
    ASSERT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_interface_name(0, 0, "Uplink"), TW_STATUS_SUCCESS);
    ASSERT_TRUE(watch.wait_for_lines(1));
    ASSERT_EQ(tw_set_eth_interface_mode(0, 0, 0x0182), TW_STATUS_SUCCESS);
    ASSERT_TRUE(watch.wait_for_lines(2));
    // Ten more polls see nothing new.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(watch.interrupt(), 0);

    const std::vector<std::string> lines = watch.lines();
    ASSERT_EQ(lines.size(), 2u) << watch.err();
    if (GetParam()) {
        const auto rename = nlohmann::json::parse(lines[0]);
        EXPECT_EQ(rename["event"], "changed");
        EXPECT_EQ(rename["serial_number"], 4004);
        EXPECT_EQ(rename["interface"], 0);
        EXPECT_EQ(rename["field"], "name");
        EXPECT_EQ(rename["before"], "Port");
        EXPECT_EQ(rename["after"], "Uplink");
        const auto modes = nlohmann::json::parse(lines[1]);
        EXPECT_EQ(modes["field"], "configured_modes");
        EXPECT_EQ(modes["after"], "100MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER");
    } else {
        // The time, then what changed.
        EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " serial:4004/0 Name: \"Port\" -> \"Uplink\"");
        EXPECT_EQ(lines[1].substr(lines[1].find(' ')),
                  " serial:4004/0 Configured mode(s): 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER -> "
                  "100MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER");
    }
}

TEST_P(WatchTest, ServiceGoneIsOneLineAndItsReturnReportsWhatChanged)
{
    WatchRun watch(args());
    ASSERT_TRUE(watch.wait_until_watching()) << watch.err();

    service.kill();
    ASSERT_TRUE(watch.wait_for_lines(1));
    // Meanwhile a second device is configured.
    std::ofstream(service.config_path(), std::ios::app) << second_device;
    service.restart();
    ASSERT_TRUE(watch.wait_for_lines(3)) << watch.err();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(watch.interrupt(), 0);

    const std::vector<std::string> lines = watch.lines();
    ASSERT_EQ(lines.size(), 3u) << watch.err();
    const bool json = GetParam();
    EXPECT_EQ(service_event(lines[0], json), json ? "service_unreachable" : "service unreachable");
    EXPECT_EQ(service_event(lines[1], json), json ? "service_reachable" : "service reachable");
    EXPECT_NE(lines[2].find(json ? "\"serial_number\":5005" : "serial:5005 appeared: \"Newcomer\""),
              std::string::npos)
        << lines[2];
}

INSTANTIATE_TEST_SUITE_P(TextAndJson, WatchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "json" : "text"; });

TEST(Watch, AnAddressThatMatchesNothingEndsTheWatch)
{
    ServiceFixture service{one_device};
    service.start();
    WatchRun watch({"serial:999"});
    EXPECT_EQ(watch.exit_code(), 3) << watch.err();
    EXPECT_EQ(watch.lines(), std::vector<std::string>{});
}

// The service pushes its changes: with an hour between polls, a change still
// shows at once, and every kind of change the service sees, a reload's too.
TEST(Watch, ChangesArePushedNotPolled)
{
    ServiceFixture service{one_device};
    service.start();
    WatchRun watch({}, WatchRun::Output::File, "3600");
    ASSERT_TRUE(watch.wait_until_watching()) << watch.err();

    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    uint16_t count = 0;
    ASSERT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_device_name(0, "Renamed"), TW_STATUS_SUCCESS);
    tw_client_shutdown();
    ASSERT_TRUE(watch.wait_for_lines(1)) << watch.err();

    std::ofstream(service.config_path(), std::ios::app) << second_device;
    ASSERT_EQ(::kill(service.pid(), SIGHUP), 0);
    ASSERT_TRUE(watch.wait_for_lines(2)) << watch.err();
    EXPECT_EQ(watch.interrupt(), 0);

    const std::vector<std::string> lines = watch.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " serial:4004 Name: \"Watched\" -> \"Renamed\"");
    EXPECT_EQ(lines[1].substr(lines[1].find(' ')), " serial:5005 appeared: \"Newcomer\"");
    EXPECT_NE(service.log().find("subscribed to changes"), std::string::npos) << service.log();
}

// The reader went away (`pellionctl watch | head -1`): the next change that
// cannot be written ends the watch with the command line's output error.
TEST(Watch, AnOutputNobodyReadsEndsTheWatch)
{
    ServiceFixture service{one_device};
    service.start();
    WatchRun watch({}, WatchRun::Output::ClosedPipe);
    ASSERT_TRUE(watch.wait_until_watching()) << watch.err();

    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    uint16_t count = 0;
    ASSERT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_device_name(0, "Renamed"), TW_STATUS_SUCCESS);
    tw_client_shutdown();

    EXPECT_EQ(watch.exit_code(), 1) << watch.err();
    EXPECT_NE(watch.err().find("pellionctl: cannot write the output: Broken pipe"), std::string::npos) << watch.err();
}

// A CAN member put out of step with its bus: its bus state changes are lines,
// error-passive first, then bus-off; its counters moving are not.
// A settings change is a line per row of show that changed, and the bus
// state it causes follows.
TEST(Watch, CanSettingsAndBusStateChangesAreLines)
{
    ServiceFixture service(R"toml(
[[device]]
name = "Nodes"
serial = 6006
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021

  [[device.interface]]
  name = "A"
  type = "CAN"

  [[device.interface]]
  name = "B"
  type = "CAN"

  [[device.interface]]
  name = "C"
  type = "CAN"

[[can_bus]]
name = "Bus"
members = [{ serial = 6006, interface = 0 }, { serial = 6006, interface = 1 }, { serial = 6006, interface = 2 }]
)toml");
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    WatchRun watch({});
    ASSERT_TRUE(watch.wait_until_watching()) << watch.err();

    uint16_t count = 0;
    ASSERT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    const Ttw_can_settings slower{sizeof(Ttw_can_settings), 250000, 800, 0, 0, 0};
    ASSERT_EQ(tw_set_can_settings(0, 2, &slower), TW_STATUS_SUCCESS);
    ASSERT_TRUE(watch.wait_for_lines(4)) << watch.err();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(watch.interrupt(), 0);
    tw_client_shutdown();

    const std::vector<std::string> lines = watch.lines();
    ASSERT_EQ(lines.size(), 4u) << watch.err();
    EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " serial:6006/2 Bit rate: 500 kbit/s -> 250 kbit/s");
    EXPECT_EQ(lines[1].substr(lines[1].find(' ')), " serial:6006/2 Sample point: 87.5 % -> 80 %");
    EXPECT_EQ(lines[2].substr(lines[2].find(' ')), " serial:6006/2 Bus state: error-active -> error-passive");
    EXPECT_EQ(lines[3].substr(lines[3].find(' ')), " serial:6006/2 Bus state: error-passive -> bus-off");
}

// A cable test and a PLCA change, each a line as it happens: the test's start
// and end (with the link going down and back), the PLCA of every member the
// change touches; the JSON fields are show's keys.
TEST(Watch, CableTestAndPlcaChangesAreLines)
{
    ServiceFixture service(R"toml(
[[device]]
name = "Zone"
serial = 7007
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021

  [[device.interface]]
  name = "Trunk"
  type = "T1"
  sqi = 5
  cable_fault = { kind = "open", distance_m = 2 }
  partner = { mode = 0x0786 }

  [[device.interface]]
  name = "Lead"
  type = "T1S"
  plca = { enabled = true, node_id = 0 }

  [[device.interface]]
  name = "Node"
  type = "T1S"
  plca = { enabled = true, node_id = 1 }

[[t1s_segment]]
name = "S"
members = [{ serial = 7007, interface = 1 }, { serial = 7007, interface = 2 }]
)toml");
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    WatchRun watch({"--json"});
    ASSERT_TRUE(watch.wait_until_watching()) << watch.err();

    uint16_t count = 0;
    ASSERT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_start_cable_test(0, 0), TW_STATUS_SUCCESS);
    ASSERT_TRUE(watch.wait_for_lines(2)) << watch.err();
    Ttw_plca_settings plca{};
    plca.struct_size = sizeof plca;
    ASSERT_EQ(tw_get_plca_settings(0, 1, &plca), TW_STATUS_SUCCESS);
    plca.enabled = 0;
    ASSERT_EQ(tw_set_plca_settings(0, 1, &plca), TW_STATUS_SUCCESS);
    ASSERT_TRUE(watch.wait_for_lines(4)) << watch.err();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(watch.interrupt(), 0);
    tw_client_shutdown();

    struct Line {
        uint16_t interface_;
        std::string field, before, after;
    };
    std::vector<Line> seen;
    for (const std::string &line : watch.lines()) {
        const nlohmann::json event = nlohmann::json::parse(line);
        seen.push_back({event["interface"].get<uint16_t>(), event["field"], event["before"], event["after"]});
    }
    // The faulted cable keeps its link down throughout: no link line, and
    // the test's lines in order. Then the lead's PLCA, and the node's status.
    const std::vector<std::tuple<uint16_t, std::string, std::string, std::string>> expected{
        {0, "cable_test", "(none)", "running"},
        {0, "cable_test", "running", "A open at 2 m"},
        {1, "plca", "on, node 0 of 8, TO timer 32, burst 0/128, up", "off, node 0 of 8, TO timer 32, burst 0/128, down; no coordinator"},
        {2, "plca", "on, node 1 of 8, TO timer 32, burst 0/128, up", "on, node 1 of 8, TO timer 32, burst 0/128, down; no coordinator"},
    };
    ASSERT_EQ(seen.size(), expected.size()) << watch.err();
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto &[interface_, field, before, after] = expected[i];
        EXPECT_EQ(seen[i].interface_, interface_) << i;
        EXPECT_EQ(seen[i].field, field) << i;
        EXPECT_EQ(seen[i].before, before) << i;
        EXPECT_EQ(seen[i].after, after) << i;
    }
}
