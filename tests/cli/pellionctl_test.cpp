// The real pellionctl binary against a real pellion-service on a temporary
// socket: every command in table and JSON form, addressing, refusals, and a
// service that is gone or hung.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "service_fixture.h"
#include "test_files.h"

namespace {

using nlohmann::json;

// Three devices: two share the name "Twin", and device 0 has two interfaces
// named "CAN". Reading device 2's firmware version always fails.
const char *const bench_config = R"toml(
[[device]]
name = "Bench A"
serial = 1001
firmware_version = "1.2.3 (100%)"
firmware_ean = 4260123450014
hardware_ean = 4260123450021

  [[device.interface]]
  name = "Port 1"
  type = "T1"
  partner = { mode = 0x0786, serial = 1 }

  [[device.interface]]
  name = "CAN"
  type = "CAN"

  [[device.interface]]
  name = "CAN"
  type = "CAN_FD"

[[device]]
name = "Twin"
serial = 2002
firmware_version = "2.0"
firmware_ean = 4260123450113
hardware_ean = 4260123450120

  [[device.interface]]
  name = "Port"
  type = "T1"
  mode = 0x0284

[[device]]
name = "Twin"
serial = 3003
firmware_version = "3.0"
firmware_ean = 4260123450212
hardware_ean = 4260123450229

  [[device.interface]]
  name = "LIN"
  type = "LIN"

  [[device.interface]]
  name = "Bus"
  type = "T1S"

[[faults.status]]
operation = "tw_get_firmware_version"
status = "TW_STATUS_OPERATION_FAILED"
device = 2
)toml";

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

bool file_exists(const std::string &path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Where a run's standard output goes: a file the test reads, or a pipe
// whose reader has gone, so that every write fails.
enum class Output { File, ClosedPipe };

// Runs pellionctl with the test's environment (PELLION_SERVICE_SOCKET set by
// the fixture); kills it and fails the test if it has not ended after 15 s.
RunResult pellionctl(const std::vector<std::string> &args, Output output = Output::File)
{
    // mkdtemp replaces the X's in place, so the pattern must be a writable array. Each run gets a
    // folder of its own, which keeps runs apart.
    char folder_pattern[] = "/tmp/pellionctl-run-XXXXXX";
    const std::string folder = ::mkdtemp(folder_pattern);
    const std::string out_path = folder + "/out";
    const std::string err_path = folder + "/err";

    // argv_text owns the strings and argv points into them. It must be complete before the first
    // data() is taken, since growing the vector could move the strings and leave the pointers
    // dangling.
    std::vector<std::string> argv_text{PELLIONCTL_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : argv_text)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipe_ends[2] = {-1, -1};
    // The read end is closed before the fork, so no process holds it and the child's first write
    // to the pipe raises SIGPIPE or, with that signal ignored, fails with EPIPE.
    if (output == Output::ClosedPipe) {
        EXPECT_EQ(::pipe(pipe_ends), 0);
        ::close(pipe_ends[0]);
    }
    const pid_t pid = ::fork();
    // The child only redirects its output and becomes pellionctl. Captured output goes to files,
    // so the child cannot block on a full pipe while the parent waits for its end. _exit(127), the
    // shell's code for a command not found, is reached only if execv fails, and skips the exit
    // handlers and stdio buffers copied from the test.
    if (pid == 0) {
        const int out = output == Output::ClosedPipe
                            ? pipe_ends[1]
                            : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The child has its own copy of the write end; without this close, each such run would leave a
    // descriptor open in the test process.
    if (output == Output::ClosedPipe)
        ::close(pipe_ends[1]);

    RunResult run;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended. Polling
    // makes the time limit possible; a plain waitpid would wait for a hung child without end.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // Records the failure without leaving the function, so the files below are still read
            // and removed. The code is then 128 + 9 = 137, unless the child ended just before the
            // kill.
            ADD_FAILURE() << "pellionctl hung";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal is kept apart from an ordinary exit: SIGPIPE, number 13, would give 141,
    // not the 1 expected when pellionctl reports a write error itself.
    if (WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.code = 128 + WTERMSIG(status);  // as a shell reports it
    // Read only after the child has been waited for, so the files hold all it wrote. A run with a
    // closed pipe creates no out file; its unlink below then fails without effect.
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    ::unlink(out_path.c_str());
    ::unlink(err_path.c_str());
    ::rmdir(folder.c_str());
    return run;
}

std::string describe(const std::vector<std::string> &args)
{
    // The brackets show where an argument begins and ends: the name Bench A reads "[Bench A]", and
    // an empty argument reads "[]".
    std::string text = "pellionctl";
    for (const std::string &arg : args)
        text += " [" + arg + "]";
    return text;
}

// A failure: its exit code, exactly one line on stderr, and on stdout nothing
// or, with --json, the error object.
void expect_failure(const std::vector<std::string> &args, int code, const std::string &in_reason)
{
    SCOPED_TRACE(describe(args));
    const RunResult run = pellionctl(args);
    EXPECT_EQ(run.code, code);
    // Only the long form --json is looked for, so callers must not pass -j here: with it, stdout
    // would be expected to be empty.
    if (std::find(args.begin(), args.end(), "--json") == args.end())
        EXPECT_EQ(run.out, "");
    else
        EXPECT_EQ(json::parse(run.out)["error"]["exit_code"], code) << run.out;
    // rfind with position 0 can match only at the start, which makes it a test for the prefix.
    EXPECT_EQ(run.err.rfind("pellionctl: ", 0), 0u) << run.err;
    // One error line; only an unreachable service adds indented explanations.
    size_t lines = 0;
    // at is the start of each line in turn. For "pellionctl: a\n  b\n" it takes 0, which is
    // counted, then 14, which is indented and not counted, then 18, the size, and the loop ends.
    for (size_t at = 0; at < run.err.size(); at = run.err.find('\n', at) + 1) {
        if (run.err.compare(at, 2, "  ") != 0)
            ++lines;
        // A last line without a newline has to stop here: npos + 1 wraps to 0 and the loop would
        // start over without end.
        if (run.err.find('\n', at) == std::string::npos)
            break;
    }
    EXPECT_EQ(lines, 1u) << run.err;
    // Only exit code 5, an unreachable service, may add lines. Any other failure must have exactly
    // one newline, which also rules out indented lines.
    if (code != 5) {
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_NE(run.err.find(in_reason), std::string::npos) << run.err;
}

class PellionctlTest : public testing::Test {
protected:
    // The bench configuration above; an empty one serves the demo set.
    explicit PellionctlTest(std::string config = bench_config) : service(std::move(config)) {}
    void SetUp() override { service.start(); }

    // Every run must succeed; returns its stdout.
    std::string ok(const std::vector<std::string> &args)
    {
        const RunResult run = pellionctl(args);
        // EXPECT, not ASSERT: the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_EQ(run.code, 0) << describe(args) << ": " << run.err;
        EXPECT_EQ(run.err, "") << describe(args);
        return run.out;
    }

    // The arguments are taken by value, so that the flag can be appended without touching the
    // caller's list. Output that is not JSON makes parse throw, which fails the test.
    json ok_json(std::vector<std::string> args)
    {
        args.push_back("--json");
        return json::parse(ok(args));
    }

    ServiceFixture service;
};

TEST_F(PellionctlTest, ListAsTableAndJson)
{
    // A CAN port shows its bus state as its link and its rates as its mode.
    EXPECT_EQ(ok({"list"}),
              "ADDRESS  NAME      SERIAL  TYPE                       LINK          MODE\n"
              "0        Bench A   1001\n"
              "0/0        Port 1          100/1000 BASE-T1 Ethernet  up            1000M follower aneg\n"
              "0/1        CAN             CAN                        error-active  500 kbit/s\n"
              "0/2        CAN             CAN FD                     error-active  500 kbit/s, data 2 Mbit/s\n"
              "1        Twin      2002\n"
              "1/0        Port            100/1000 BASE-T1 Ethernet  down          -\n"
              "2        Twin      3003\n"
              "2/0        LIN             LIN                        -             -\n"
              "2/1        Bus             10BASE-T1S Ethernet        down          -\n");

    // --json (or -j) before or after the command.
    const json list = ok_json({"list"});
    EXPECT_EQ(json::parse(ok({"--json", "list"})), list);
    EXPECT_EQ(json::parse(ok({"-j", "list"})), list);
    EXPECT_EQ(json::parse(ok({"list", "-j"})), list);
    ASSERT_EQ(list["devices"].size(), 3u);
    EXPECT_EQ(list["devices"][2], json::parse(R"({"index": 2, "name": "Twin", "serial_number": 3003,
        "interfaces": [{"index": 0, "name": "LIN", "type": {"value": 6, "name": "LIN"},
                        "link_state": null, "link_mode": null, "can": null},
                       {"index": 1, "name": "Bus", "type": {"value": 1, "name": "10BASE-T1S Ethernet"},
                        "link_state": {"value": 0, "name": "Link down"}, "link_mode": null, "can": null}]})"));
    EXPECT_EQ(list["devices"][0]["interfaces"][2]["type"]["value"], 4);
    EXPECT_EQ(list["devices"][0]["interfaces"][2].value("can", json()),
              json::parse(R"({"state": "error-active", "bitrate": 500000, "data_bitrate": 2000000})"));
    // The link fields are those of show.
    const json port = ok_json({"show", "0/0"});
    EXPECT_EQ(list["devices"][0]["interfaces"][0]["link_state"], port["link_state"]);
    EXPECT_EQ(list["devices"][0]["interfaces"][0]["link_mode"], port["link_mode"]);
}

// A bench whose third port runs out of step with its bus: it goes bus-off.
const char *const kOutOfStepBench = R"toml(
[[device]]
name = "Bench"
serial = 7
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
  name = "Odd"
  type = "CAN"
  can = { bitrate = 250000 }

[[can_bus]]
name = "Bench bus"
members = [ { serial = 7, interface = 0 }, { serial = 7, interface = 1 }, { serial = 7, interface = 2 } ]
)toml";

// Waits until list shows the out-of-step port bus-off; the listing.
std::string listed_once_bus_off()
{
    std::string listed;
    for (int tries = 0; tries < 100 && listed.find("bus-off") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        listed = pellionctl({"list"}).out;
    }
    return listed;
}

// A port out of step with its bus goes bus-off, and list says so.
TEST(PellionctlCanBus, ListShowsABusOffPort)
{
    ServiceFixture service(kOutOfStepBench);
    service.start();
    const std::string listed = listed_once_bus_off();
    EXPECT_NE(listed.find("0/2        Odd          CAN   bus-off       250 kbit/s\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("0/0        A            CAN   error-active  500 kbit/s\n"), std::string::npos) << listed;
}

// A restart by hand is for a bus-off controller only; a simulated one restarts
// by itself after its delay, so it refuses too, and says why.
TEST(PellionctlCanBus, CanRestartRefusesWithTheReason)
{
    ServiceFixture service(kOutOfStepBench);
    service.start();
    ASSERT_NE(listed_once_bus_off().find("bus-off"), std::string::npos);
    const struct {
        std::vector<std::string> args;
        int code;
        const char *said;
    } cases[] = {
        {{"can-restart", "0/0"}, 4, "TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13): the controller is not bus-off (error-active): nothing to restart"},
        {{"can-restart", "0/2"}, 4, "(13): the controller restarts by itself after its restart delay"},
        {{"can-restart", "0/7"}, 3, "no interface 7 on device 0"},
        {{"can-restart", "0"}, 2, "can-restart needs an interface"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[1]);
        const RunResult run = pellionctl(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
    EXPECT_NE(service.log().find("interface 0 of device 7 CAN controller restart refused: the controller is not bus-off"),
              std::string::npos) << service.log();
}

// A protocol-1 service has no CAN calls: show gives what protocol 1 has and
// says the rest needs a newer service; list leaves the CAN columns empty.
TEST(PellionctlOldService, ShowsWhatProtocolOneHas)
{
    ServiceFixture service(bench_config, {"--serve-protocol", "1"});
    service.start();
    const RunResult shown = pellionctl({"show", "0/2"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.out, "Type          CAN FD\n"
                         "CAN settings  (needs a newer service)\n");
    const RunResult shown_json = pellionctl({"show", "0/2", "--json"});
    EXPECT_EQ(shown_json.code, 0) << shown_json.err;
    json object = json::parse(shown_json.out);
    EXPECT_EQ(object["name"], "CAN");
    EXPECT_EQ(object["type"]["name"], "CAN FD");
    EXPECT_TRUE(object["can"].is_null());
    const RunResult listed = pellionctl({"list"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("0/2        CAN             CAN FD                     -     -\n"), std::string::npos)
        << listed.out;
    const RunResult set = pellionctl({"set-can", "0/2", "bitrate=250k"});
    EXPECT_EQ(set.code, 4);
    EXPECT_NE(set.err.find("TW_STATUS_NOT_IMPLEMENTED"), std::string::npos) << set.err;
    EXPECT_NE(service.log().find("answering as a protocol 1 service"), std::string::npos) << service.log();
}

TEST_F(PellionctlTest, ShowDeviceByIndexSerialAndNameWithoutIdentify)
{
    // The EANs are printed in hex: 4260123450014 is 0x3DFE3251A9E. The JSON form below keeps them
    // as decimal numbers.
    const std::string rows = "Serial number     1001\n"
                             "Firmware version  1.2.3 (100%)\n"
                             "Firmware EAN      3DFE3251A9E\n"
                             "Hardware EAN      3DFE3251AA5\n"
                             "Device id         0\n";
    for (const char *address : {"0", "serial:1001", "Bench A"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(ok({"show", address}), rows);
        EXPECT_EQ(ok_json({"show", address}),
                  json::parse(R"j({"device": 0, "name": "Bench A", "serial_number": 1001,
                      "firmware_version": "1.2.3 (100%)", "firmware_ean": 4260123450014,
                      "hardware_ean": 4260123450021})j"));
    }
    // The fault on device 2 hits only its firmware version, which this command does not need, so
    // an interface of that device can still be shown.
    EXPECT_EQ(ok({"show", "serial:3003/0"}), "Type  LIN\n");
    EXPECT_EQ(service.log().find("identifying"), std::string::npos) << service.log();
}

TEST_F(PellionctlTest, ShowInterfaces)
{
    // Cabled to a simulated partner that negotiates: the link is up.
    const std::string port = ok({"show", "Bench A/Port 1"});
    EXPECT_EQ(ok({"show", "0/0"}), port);
    EXPECT_EQ(port.rfind("Type                100/1000 BASE-T1 Ethernet\n"
                         "Link state          Link up\n"
                         "Link mode           1000MBIT | FULL_DUPLEX | ",
                         0),
              0u)
        << port;
    EXPECT_NE(port.find("Configured mode(s)  100MBIT | 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER | "
                        "LINK_MODE_FOLLOWER | ANEG\n"),
              std::string::npos)
        << port;

    // No cable: link down.
    EXPECT_EQ(ok({"show", "serial:2002/Port"}),
              "Type                100/1000 BASE-T1 Ethernet\n"
              "Link state          Link down\n"
              "Link mode           (link down)\n"
              "Configured mode(s)  1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER\n"
              "Link down reason    no-cable\n");
    EXPECT_EQ(ok_json({"show", "1/0"}),
              json::parse(R"({"device": 1, "interface": 0, "name": "Port",
                  "type": {"value": 0, "name": "100/1000 BASE-T1 Ethernet"}, "ethernet": true,
                  "link_state": {"value": 0, "name": "Link down"}, "link_mode": null,
                  "configured_modes": {"word": 644,
                      "text": "1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER",
                      "setting": "fixed 1000 leader"}, "can": null,
                  "sqi": null, "link_down_reason": {"reason": "no-cable", "detail": null},
                  "link_down_count": null, "plca": null})"));

    EXPECT_EQ(ok({"show", "0/1"}), "Type            CAN\n"
                                   "Bit rate        500 kbit/s\n"
                                   "Sample point    87.5 %\n"
                                   "Bus state       error-active\n"
                                   "Error counters  tx 0, rx 0\n");
    const json can = ok_json({"show", "0/2"});
    EXPECT_EQ(can["type"], json::parse(R"({"value": 4, "name": "CAN FD"})"));
    EXPECT_FALSE(can["ethernet"]);
    EXPECT_TRUE(can["configured_modes"].is_null());
    EXPECT_EQ(can["can"], json::parse(R"({"bitrate": 500000, "sample_point": 0.875, "data_bitrate": 2000000,
        "data_sample_point": 0.75, "state": "error-active", "tx_errors": 0, "rx_errors": 0, "restart_ms": 0})"));
    EXPECT_TRUE(ok_json({"show", "0/0"})["can"].is_null());
}

TEST_F(PellionctlTest, SetCanPrintsTheSettingsInForce)
{
    EXPECT_EQ(ok({"set-can", "0/2", "bitrate=1M", "dbitrate=5M", "dsample-point=0.7", "restart-ms=100"}),
              "Bit rate               1 Mbit/s\n"
              "Sample point           87.5 %\n"
              "Data bit rate          5 Mbit/s, sample point 70 %\n"
              "Restart after bus-off  100 ms\n");
    const json set = ok_json({"set-can", "Bench A/1", "bitrate=250k", "sample-point=0.8"});
    EXPECT_EQ(set, json::parse(R"({"device": 0, "interface": 1, "can": {"bitrate": 250000, "sample_point": 0.8,
        "data_bitrate": null, "data_sample_point": null, "state": "error-active", "tx_errors": 0, "rx_errors": 0,
        "restart_ms": 0}})"));
    // Every key left out keeps its value in force, the rates and the data phase included.
    EXPECT_EQ(ok_json({"set-can", "0/2", "bitrate=500k"})["can"],
              json::parse(R"({"bitrate": 500000, "sample_point": 0.875, "data_bitrate": 5000000,
                  "data_sample_point": 0.7, "state": "error-active", "tx_errors": 0, "rx_errors": 0,
                  "restart_ms": 100})"));
    EXPECT_EQ(ok_json({"set-can", "0/2", "sample-point=80%"})["can"]["bitrate"], 500000);
    const json off = ok_json({"set-can", "0/2", "dbitrate=0"})["can"];
    EXPECT_EQ(off["data_bitrate"], nullptr);
    EXPECT_EQ(off["sample_point"], 0.8);
    EXPECT_EQ(off["restart_ms"], 100);

    // Refusals: the library's (exit 4, nothing changed), the command line's (exit 2).
    expect_failure({"set-can", "0/1", "bitrate=500k", "dbitrate=2M"}, 4,
                   "tw_set_can_settings failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13)");
    expect_failure({"set-can", "0/1", "bitrate=2M"}, 4, "TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE");
    EXPECT_EQ(ok_json({"show", "0/1"})["can"]["bitrate"], 250000);
    expect_failure({"set-can", "0/0", "bitrate=500k"}, 2, "CAN settings apply to CAN, CAN FD and CAN XL interfaces only");
    expect_failure({"set-can", "0", "bitrate=500k"}, 2, "set-can needs an interface");
    expect_failure({"set-can", "0/9", "bitrate=500k"}, 3, "no interface 9 on device 0");
    // A bare number is a fraction, as ip takes it: 1, 1.0 and 87.5 are no 1 % or 87.5 %.
    for (const char *point : {"sample-point=1", "sample-point=100%", "sample-point=87.5", "sample-point=1.0"})
        expect_failure({"set-can", "0/1", point}, 2, "is not a sample point");
    EXPECT_EQ(ok_json({"show", "0/1"})["can"]["sample_point"], 0.8);
}

TEST_F(PellionctlTest, AddressesThatMatchNothingOrTooMuch)
{
    // A name that fits several devices is a usage error, code 2, and the message lists each match
    // with an address that can be used instead. An address that matches nothing gives code 3.
    expect_failure({"show", "Twin"}, 2, "matches devices 1 (serial:2002), 2 (serial:3003)");
    expect_failure({"show", "Bench A/CAN"}, 2, "matches 0/1, 0/2");
    expect_failure({"show", "3"}, 3, "no device 3");
    expect_failure({"show", "serial:9"}, 3, "no device with the serial number 9");
    expect_failure({"show", "Nobody"}, 3, "no device with the name \"Nobody\"");
    // Names are compared with case, so "bench a" does not find "Bench A".
    expect_failure({"show", "bench a"}, 3, "no device with the name");
    expect_failure({"show", "0/3"}, 3, "no interface 3 on device 0");
    expect_failure({"show", "0/Port 9"}, 3, "no interface named \"Port 9\"");
}

TEST_F(PellionctlTest, LibraryFailureNamesFunctionAndStatus)
{
    expect_failure({"show", "2"}, 4, "tw_get_firmware_version failed: TW_STATUS_OPERATION_FAILED (11)");
    const RunResult run = pellionctl({"show", "2", "--json"});
    EXPECT_EQ(run.code, 4);
    const json error = json::parse(run.out)["error"];
    EXPECT_EQ(error["function"], "tw_get_firmware_version");
    EXPECT_EQ(error["status"], json::parse(R"({"value": 11, "name": "TW_STATUS_OPERATION_FAILED"})"));
    EXPECT_EQ(error["exit_code"], 4);
}

// list and show read a snapshot where the service gives one; a service that
// refuses it is read item by item. Both give the same, refusals included.
TEST_F(PellionctlTest, SnapshotAndPerItemReadsAnswerAlike)
{
    ServiceFixture per_item(std::string(bench_config) +
                            "\n[[faults.status]]\noperation = \"tw_take_snapshot\"\nstatus = \"TW_STATUS_NOT_IMPLEMENTED\"\n");
    per_item.start();
    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"list", "--json"}, {"show", "0"}, {"show", "2"}, {"show", "0/0"}, {"--json", "show", "0/2"},
        {"show", "Twin"}, {"show", "serial:3003/Bus"}, {"show", "0/CAN"}, {"show", "7"},
    };
    for (const std::vector<std::string> &command : commands) {
        ::setenv("PELLION_SERVICE_SOCKET", service.socket_path().c_str(), 1);
        const RunResult snapshot = pellionctl(command);
        ::setenv("PELLION_SERVICE_SOCKET", per_item.socket_path().c_str(), 1);
        const RunResult items = pellionctl(command);
        EXPECT_EQ(snapshot.code, items.code) << describe(command);
        EXPECT_EQ(snapshot.out, items.out) << describe(command);
        EXPECT_EQ(snapshot.err, items.err) << describe(command);
    }
    ::setenv("PELLION_SERVICE_SOCKET", service.socket_path().c_str(), 1);
    EXPECT_NE(per_item.log().find("tw_take_snapshot answers 200"), std::string::npos) << "no snapshot was asked for";
}

TEST_F(PellionctlTest, InvalidArgumentsWriteNothing)
{
    // 64 characters pass the command's own checks and are refused by the library, hence code 4 and
    // not 2 in its row.
    const std::string long_name(64, 'x');
    struct Case {
        std::vector<std::string> args;
        int code;
        const char *reason;
    };
    // The codes tell where a command ended: 2 at the command line, 3 at an address that matches
    // nothing, 4 at a library call. "fixed 10 leader" is a well-formed setting, so on a T1 port it
    // gets as far as the call and comes back with a status and a reason.
    const Case cases[] = {
        {{}, 2, "a command is required"},
        {{"--json"}, 2, "a command is required"},
        {{"frob"}, 2, "unknown command \"frob\""},
        {{"--json", "frob"}, 2, "unknown command"},
        {{"show"}, 2, "ADDRESS is required"},
        {{"show", "0/"}, 2, "interface part of the address is empty"},
        {{"show", "serial:x"}, 2, "not a serial number"},
        {{"show", "70000"}, 2, "out of range"},
        {{"rename", "0"}, 2, "NAME is required"},
        {{"rename", "0", ""}, 2, "the new name is empty"},
        {{"rename", "0/0", "Bad\xff"}, 2, "not valid UTF-8"},
        {{"rename", "Twin", "X"}, 2, "ambiguous"},
        {{"rename", "9", "X"}, 3, "no device 9"},
        {{"rename", "0", long_name}, 4, "tw_set_device_name failed: TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT"},
        {{"set-modes", "0/0"}, 2, "MODE is required"},
        {{"set-modes", "0", "fixed", "100", "leader"}, 2, "needs an interface"},
        {{"set-modes", "0/0", "aneg", "speeds=100"}, 2, "at least one speed and one role"},
        {{"set-modes", "0/0", "aneg", "speeds=100", "roles=boss"}, 2, "unknown role"},
        {{"set-modes", "0/0", "fixed", "25", "leader"}, 2, "fixed mode"},
        {{"set-modes", "0/0", "fixed", "10", "leader"}, 4,
         "tw_set_eth_interface_mode failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13): "
         "this interface runs at 100 or 1000 Mbit/s"},
        {{"set-modes", "0/0", "fixed", "100"}, 2, "one speed and one role"},
        {{"set-modes", "0/1", "fixed", "100", "leader"}, 2, "Ethernet interfaces only"},
        {{"set-modes", "Bench A/CAN", "fixed", "100", "leader"}, 2, "ambiguous"},
        {{"set-modes", "0/7", "fixed", "100", "leader"}, 3, "no interface 7"},
        {{"identify", "5"}, 3, "no device 5"},
    };
    for (const Case &c : cases)
        expect_failure(c.args, c.code, c.reason);

    const std::string log = service.log();
    EXPECT_EQ(log.find("renamed"), std::string::npos) << log;
    EXPECT_EQ(log.find("link modes changed"), std::string::npos) << log;
    EXPECT_EQ(log.find("identifying"), std::string::npos) << log;
    // A state file would mean that the service had stored a change.
    EXPECT_FALSE(file_exists(service.state_path()));
}

TEST_F(PellionctlTest, SetModesPrintsTheConfiguredModes)
{
    EXPECT_EQ(ok({"set-modes", "0/0", "fixed", "100", "follower"}),
              "Configured mode(s)  100MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER\n"
              "Mode setting        fixed 100 follower\n");
    // Asked for again with show, to see that the change reached the service and was not just
    // echoed: 0x100 + 0x80 + 0x2 = 0x182.
    EXPECT_EQ(ok_json({"show", "0/0"})["configured_modes"]["word"], 0x182);

    // One quoted argument works as well as separate words.
    const json set = ok_json({"set-modes", "serial:2002/Port", "aneg speeds=1000 roles=leader,follower"});
    // 1924 is 0x784: 0x400 + 0x200 + 0x100 + 0x80 + 0x4. The request and the configured modes are
    // separate fields, and here they agree.
    EXPECT_EQ(set, json::parse(R"({"device": 1, "interface": 0,
        "requested": {"word": 1924, "setting": "aneg speeds=1000 roles=leader,follower",
            "text": "1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER | LINK_MODE_FOLLOWER | ANEG"},
        "configured_modes": {"word": 1924, "setting": "aneg speeds=1000 roles=leader,follower",
            "text": "1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER | LINK_MODE_FOLLOWER | ANEG"}})"));

    // 10BASE-T1S runs at 10 Mbit/s only.
    EXPECT_EQ(ok({"set-modes", "serial:3003/Bus", "fixed", "10", "leader"}),
              "Configured mode(s)  10MBIT | FULL_DUPLEX | LINK_MODE_LEADER\n"
              "Mode setting        fixed 10 leader\n");

    // Kept by the service across a restart.
    service.restart();
    EXPECT_EQ(ok_json({"show", "1/0"})["configured_modes"]["word"], 0x784);
}

TEST_F(PellionctlTest, RenameDevicesAndInterfaces)
{
    // This has to come first: as long as two devices are called Twin, the address Twin/0 below is
    // refused as ambiguous.
    EXPECT_EQ(ok({"rename", "serial:3003", "Solo"}), "Renamed 2 from \"Twin\" to \"Solo\".\n");
    // "Twin" is no longer ambiguous.
    EXPECT_EQ(ok_json({"rename", "Twin/0", "Port B"}),
              json::parse(R"({"device": 1, "interface": 0, "previous_name": "Port", "name": "Port B"})"));
    EXPECT_EQ(ok_json({"rename", "0", "Prüfstand"}),
              json::parse(R"({"device": 0, "interface": null, "previous_name": "Bench A",
                  "name": "Prüfstand"})"));

    // The bytes are the name: a leading byte-order mark is kept, both ways.
    EXPECT_EQ(ok({"rename", "Twin/0", "\xEF\xBB\xBFPort C"}),
              "Renamed 1/0 from \"Port B\" to \"\xEF\xBB\xBFPort C\".\n");
    // The old name in the message must still carry the three bytes of the mark. Port B is put back
    // for the check of the list below.
    EXPECT_EQ(ok({"rename", "1/0", "Port B"}),
              "Renamed 1/0 from \"\xEF\xBB\xBFPort C\" to \"Port B\".\n");

    const json list = ok_json({"list"});
    EXPECT_EQ(list["devices"][0]["name"], "Prüfstand");
    EXPECT_EQ(list["devices"][1]["interfaces"][0]["name"], "Port B");
    EXPECT_EQ(list["devices"][2]["name"], "Solo");
}

TEST_F(PellionctlTest, IdentifyDevicesAndInterfaces)
{
    EXPECT_EQ(ok({"identify", "Bench A"}), "Device 0 identifies itself.\n");
    EXPECT_EQ(ok({"identify", "0/0"}), "Interface 0/0 identifies itself.\n");
    EXPECT_EQ(ok_json({"identify", "serial:2002/0"}),
              json::parse(R"({"device": 1, "interface": 0, "identified": true})"));
    // The service logs devices by serial number, so address 1 shows up as 2002. The log proves
    // that the request arrived, which the printed line alone does not.
    const std::string log = service.log();
    EXPECT_NE(log.find("device 1001 identifying"), std::string::npos) << log;
    EXPECT_NE(log.find("interface 0 of device 2002 identifying"), std::string::npos) << log;
}

// Every line of a help text fits a terminal of 80 columns.
void expect_fits_80_columns(const std::string &help)
{
    std::istringstream lines(help);
    // getline drops the newline, so 80 characters are allowed besides it. size counts bytes, which
    // equals columns for ASCII text.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(PellionctlTest, HelpForEveryCommand)
{
    for (const char *command : {"list", "show", "identify", "rename", "set-modes", "set-can", "watch", "help"}) {
        SCOPED_TRACE(command);
        const std::string help = ok({command, "--help"});
        EXPECT_NE(help.find(std::string("Usage: pellionctl ") + command), std::string::npos) << help;
        EXPECT_NE(help.find("Exit codes"), std::string::npos);
        if (std::string(command) != "help") {
            EXPECT_NE(help.find("-j,--json"), std::string::npos);
            // "help COMMAND" says the same as "COMMAND --help".
            EXPECT_EQ(ok({"help", command}), help);
        }
        expect_fits_80_columns(help);
    }
    const std::string help = ok({"--help"});
    EXPECT_NE(help.find("set-modes"), std::string::npos);
    EXPECT_EQ(ok({"help"}), help);
    expect_fits_80_columns(help);

    EXPECT_EQ(ok({"-V"}), ok({"--version"}));
    EXPECT_EQ(ok({"-V"}).rfind("pellionctl ", 0), 0u);
    expect_failure({"help", "frobnicate"}, 2, "no command \"frobnicate\"");
}

TEST_F(PellionctlTest, ServiceGoneOrHungIsUnreachable)
{
    ::setenv("PELLION_CALL_TIMEOUT_MS", "300", 1);
    // The timeout set above reaches pellionctl because a forked child inherits the environment.
    // The paused service must show up as a call that times out, not as a failed connection.
    service.pause();
    const auto start = std::chrono::steady_clock::now();
    expect_failure({"list"}, 5, "TW_STATUS_TIMED_OUT");
    // 10 s is far above the 300 ms limit but below the 15 s after which the helper kills the run,
    // so the client itself must have given up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    service.resume();

    // From here on the connection itself fails, with another status, yet the exit code is 5 as for
    // a hung service.
    service.stop();
    // The socket tried, and how to start a service.
    expect_failure({"show", "0"}, 5, "tw_client_init failed: TW_STATUS_UNABLE_TO_CONNECT (103)\n"
                                     "  socket tried:\n    " + service.socket_path() + "  (no socket there)\n");
    expect_failure({"show", "0"}, 5, "\n    make run ");
    const RunResult run = pellionctl({"--json", "rename", "0", "X"});
    EXPECT_EQ(run.code, 5);
    EXPECT_EQ(json::parse(run.out)["error"]["kind"], "unreachable");
    ::unsetenv("PELLION_CALL_TIMEOUT_MS");
}

TEST_F(PellionctlTest, AnOutputNobodyReadsIsReportedAfterTheCommandRan)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"list"}, {"--json", "show", "0/0"}, {"rename", "1", "Renamed"}}) {
        SCOPED_TRACE(describe(args));
        const RunResult run = pellionctl(args, Output::ClosedPipe);
        // 1 and not 141 shows that the program did not die from SIGPIPE but reported the error
        // itself.
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "pellionctl: cannot write the output: Broken pipe\n");
    }
    // The rename was carried out although its output could not be written: the new name is in the
    // list.
    EXPECT_NE(ok({"list"}).find("Renamed"), std::string::npos);
}

} // namespace

// The T1 rows and commands against the demo set's zone controller (device 3):
// trunk 0 with SQI 6, trunk 1 shorted at 4.5 m, T1S coordinator 2 and
// followers 3 and 4 on one segment.
class PellionctlT1Test : public PellionctlTest {
protected:
    PellionctlT1Test() : PellionctlTest("") {}
};

TEST_F(PellionctlT1Test, ShowAddsSqiLinkDownAndPlca)
{
    const std::string trunk = ok({"show", "3/0"});
    EXPECT_NE(trunk.find("\nSQI                 6/7\n"), std::string::npos) << trunk;
    EXPECT_EQ(trunk.find("Link down reason"), std::string::npos) << trunk;
    const json faulted = ok_json({"show", "3/1"});
    EXPECT_TRUE(faulted["sqi"].is_null());
    EXPECT_EQ(faulted["link_down_reason"], json::parse(R"({"reason": "cable-issue", "detail": null})"));
    EXPECT_TRUE(faulted["link_down_count"].is_null());
    EXPECT_TRUE(faulted["plca"].is_null());
    EXPECT_EQ(ok_json({"show", "3/0"})["sqi"], json::parse(R"({"value": 6, "max": 7})"));

    EXPECT_EQ(ok_json({"show", "3/3"})["plca"],
              json::parse(R"({"enabled": true, "node_id": 1, "node_count": 4, "to_timer": 32, "burst_count": 0,
                              "burst_timer": 128, "status": "up", "segment_problems": []})"));
    const std::string follower = ok({"show", "3/3"});
    EXPECT_NE(follower.find("PLCA node           1 of 4\n"), std::string::npos) << follower;
    EXPECT_NE(follower.find("PLCA status         up\n"), std::string::npos) << follower;
    // A T1S port on no segment has PLCA but no segment check.
    EXPECT_TRUE(ok_json({"show", "0/4"})["plca"]["segment_problems"].is_null());
    // Not Ethernet: none of the keys.
    EXPECT_FALSE(ok_json({"show", "1/1"}).contains("sqi"));
}

TEST_F(PellionctlT1Test, CableTestWaitsAndPrintsEachPair)
{
    EXPECT_EQ(ok({"cable-test", "3/1"}), "Pair A  short at 4.5 m\n");
    EXPECT_EQ(ok_json({"cable-test", "3/0"}),
              json::parse(R"({"device": 3, "interface": 0,
                              "pairs": [{"pair": "A", "result": "ok", "fault_length_m": null}]})"));
    // BASE-T has four pairs; nothing at the far end reads open.
    const json service_port = ok_json({"cable-test", "2/3"});
    ASSERT_EQ(service_port["pairs"].size(), 4u);
    EXPECT_EQ(service_port["pairs"][3], json::parse(R"({"pair": "D", "result": "open", "fault_length_m": null})"));

    expect_failure({"cable-test", "1/1"}, 2, "cable tests apply to Ethernet interfaces only");
    expect_failure({"cable-test", "3"}, 2, "cable-test needs an interface");
}

TEST_F(PellionctlT1Test, SetPlcaKeepsWhatIsLeftOutAndRefusesWithTheReason)
{
    const json set = ok_json({"set-plca", "3/4", "on", "node-id=1", "burst-count=3"});
    EXPECT_EQ(set["plca"]["node_id"], 1);
    EXPECT_EQ(set["plca"]["node_count"], 4) << "left out, kept";
    EXPECT_EQ(set["plca"]["burst_count"], 3);
    EXPECT_EQ(set["plca"]["segment_problems"], json::parse(R"(["node id 1 used twice: T1S Node 1, T1S Node 2"])"));
    const std::string table = ok({"set-plca", "3/2", "off"});
    EXPECT_NE(table.find("PLCA           off\n"), std::string::npos) << table;
    EXPECT_NE(table.find("PLCA segment   no coordinator\n"), std::string::npos) << table;
    EXPECT_EQ(ok_json({"show", "3/3"})["plca"]["status"], "down");

    struct Case {
        std::vector<std::string> args;
        int code;
        const char *reason;
    };
    const Case cases[] = {
        {{"set-plca", "3/3", "maybe"}, 2, "on"},
        {{"set-plca", "3/3", "on", "node-id=x"}, 2, "node-id"},
        {{"set-plca", "3/3", "on", "node-id=256"}, 4, "node id must be 0 to 255, not 256"},
        {{"set-plca", "3/3", "on", "node-count=0"}, 4, "node count must be 1 to 255, not 0"},
        {{"set-plca", "3/0", "on"}, 4, "PLCA is a 10BASE-T1S setting"},
        {{"set-plca", "3/0", "on", "--json"}, 4, "PLCA is a 10BASE-T1S setting"},
    };
    for (const Case &c : cases)
        expect_failure(c.args, c.code, c.reason);
    EXPECT_EQ(ok_json({"show", "3/3"})["plca"]["node_id"], 1) << "a refusal changes nothing";
}

// A refused T1 read (a kernel that refuses the request, as Linux 6.1 once
// did) leaves its rows out; the detail list's rows still show.
class PellionctlRefusedT1ReadsTest : public PellionctlTest {
protected:
    PellionctlRefusedT1ReadsTest()
        : PellionctlTest(std::string(bench_config).substr(0, std::string(bench_config).find("[[faults.status]]")) +
                         "[[faults.status]]\noperation = \"tw_get_eth_diagnostics\"\nstatus = "
                         "\"TW_STATUS_INVALID_ARGUMENT\"\n[[faults.status]]\noperation = \"tw_get_plca_settings\"\n"
                         "status = \"TW_STATUS_OPERATION_FAILED\"\n")
    {
    }
};

TEST_F(PellionctlRefusedT1ReadsTest, ShowKeepsTheDetailRows)
{
    EXPECT_EQ(ok({"show", "serial:2002/Port"}),
              "Type                100/1000 BASE-T1 Ethernet\n"
              "Link state          Link down\n"
              "Link mode           (link down)\n"
              "Configured mode(s)  1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER\n");
    const json bus = ok_json({"show", "2/1"});
    for (const char *key : {"sqi", "link_down_reason", "plca"})
        EXPECT_TRUE(bus.value(key, json("missing")).is_null()) << key << " in " << bus;
}
