#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "config/config_parser.h"
#include "config/demo_config.h"
#include "state/durable_file.h"
#include "devices/state_overlay.h"
#include "state/persisted_state.h"
#include "state/state_store.h"
#include "state/state_writer.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class StateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/pellion-state-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // A file that cannot be opened gives an empty string, so this does not tell a missing file
    // from an empty one.
    static std::string read(const fs::path &path)
    {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Subfolders are listed too, by their bare names: "sub/state.toml" gives both "state.toml" and
    // "sub". The names are sorted because a directory is read in no fixed order.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

PersistedState sample_state()
{
    PersistedState state;
    state[2207140011].name = "Quote \" and back\\slash \xC3\xA9";
    state[2207140011].interfaces[0].mode = 0x0286;
    state[2207140011].interfaces[3].name = "Port";
    state[9].interfaces[1].name = "only a port";
    state[2207140023].interfaces[2].can = CanSettings{1000000, 750, 5000000, 700, 4294967295u};
    state[2207140047].interfaces[3].plca = PlcaSettings{true, 1, 4, 40, 2, 200};
    state[2207140047].interfaces[4].plca = PlcaSettings{false, 255, 255, 0, 0, 0};
    return state;
}

} // namespace

TEST(PersistedState, SurvivesItsOwnText)
{
    const PersistedState state = sample_state();
    std::string problem;
    const auto parsed = parse_state(format_state(state), problem);
    ASSERT_TRUE(parsed.has_value()) << problem << "\n" << format_state(state);
    EXPECT_EQ(*parsed, state);
}

TEST(PersistedState, RejectsWhatIsNotAStateFile)
{
    // Each text breaks one rule: a device without a serial, text that is not TOML, a missing
    // format line, a device that is a number instead of a table, and an index above 65535, the
    // largest 16-bit value.
    const char *texts[] = {"format = 1\n[[device]]\nname = \"no serial\"\n", "this is not toml",
                           "[[device]]\nserial = 1\n", "format = 1\ndevice = 3\n",
                           "format = 1\n[[device]]\nserial = 1\n[[device.interface]]\nindex = 70000\n"};
    for (const char *text : texts) {
        std::string problem;
        EXPECT_FALSE(parse_state(text, problem).has_value()) << text;
        EXPECT_FALSE(problem.empty());
    }
}

TEST(PersistedState, NonAsciiOutsideStringsIsRefusedBeforeTheParserSeesIt)
{
    // A stray quote after a number, then a character the packaged parser
    // cannot test for whitespace (U+FEBF).
    const std::string text = "format = 1\n[[device]]\nserial = 1'\xEF\xBA\xBF\n";
    std::string problem;
    EXPECT_FALSE(parse_state(text, problem).has_value());
    EXPECT_EQ(problem, "line 3: non-ASCII character outside a string value or comment");
}

TEST(PersistedState, AppliesOnlyWhatStillFits)
{
    DeviceSet devices = parse_config(demo_config_text(), "demo").devices;
    PersistedState state;
    state[devices[0].serial].name = "Renamed";
    state[devices[0].serial].interfaces[0].mode = 0x0282;       // fixed 100M leader: fits T1
    state[devices[0].serial].interfaces[4].mode = 0x0282;       // 100M on a T1S: skipped
    state[devices[0].serial].interfaces[200].name = "gone";     // no such interface: skipped
    state[devices[1].serial].name = std::string(64, 'x');      // too long: skipped
    state[devices[1].serial].interfaces[2].can = CanSettings{250000, 0, 1000000, 0, 50};  // FD: fits, defaults filled
    state[devices[1].serial].interfaces[1].can = CanSettings{250000, 0, 1000000, 0, 0};   // data phase on classic: skipped
    state[devices[0].serial].interfaces[1].can = CanSettings{250000, 0, 0, 0, 0};         // on Ethernet: skipped
    const std::string before = devices[1].name;
    const uint16_t t1s_before = devices[0].interfaces[4].configured_mode;
    const CanSettings classic_before = devices[1].interfaces[1].can;
    state[devices[2].serial].interfaces[4].can = CanSettings{4000000000u, 0, 0, 0, 0};  // 4 Gbit/s: skipped
    const PlcaSettings follower{true, 7, 4, 32, 0, 128};
    state[devices[3].serial].interfaces[3].plca = follower;                                    // T1S: fits
    state[devices[3].serial].interfaces[4].plca = PlcaSettings{true, 300, 4, 32, 0, 128};      // node id 300: skipped
    state[devices[3].serial].interfaces[0].plca = follower;                                    // on T1: skipped
    const PlcaSettings node2_before = devices[3].interfaces[4].plca;
    testing::internal::CaptureStderr();
    apply_state(devices, state);
    const std::string log = testing::internal::GetCapturedStderr();
    for (const std::string &line :
         {"device " + std::to_string(devices[0].serial) + " interface 4: the stored link modes 0x0282 is refused",
          "device " + std::to_string(devices[1].serial) + ": the stored name \"" + std::string(64, 'x') +
              "\" is refused",
          "device " + std::to_string(devices[1].serial) + " interface 1: the stored CAN bit rate 250000 (data 1000000)",
          "device " + std::to_string(devices[2].serial) + " interface 4: the stored CAN bit rate 4000000000",
          "device " + std::to_string(devices[3].serial) +
              " interface 4: the stored PLCA settings (node id must be 0 to 255, not 300) is refused",
          "device " + std::to_string(devices[3].serial) + " interface 0: the stored PLCA settings is refused"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    EXPECT_EQ(devices[0].name, "Renamed");
    EXPECT_EQ(devices[0].interfaces[0].configured_mode, 0x0282);
    EXPECT_EQ(devices[0].interfaces[4].configured_mode, t1s_before);
    EXPECT_EQ(devices[1].name, before);
    EXPECT_EQ(devices[1].interfaces[2].can, (CanSettings{250000, 875, 1000000, 750, 50}));
    EXPECT_EQ(devices[1].interfaces[1].can, classic_before);
    EXPECT_EQ(devices[0].interfaces[1].can, CanSettings{});
    EXPECT_EQ(devices[3].interfaces[3].plca, follower);
    EXPECT_EQ(devices[3].interfaces[4].plca, node2_before);
    EXPECT_EQ(devices[3].interfaces[0].plca, PlcaSettings{});
}

using StateStoreTest = StateFolder;

TEST_F(StateStoreTest, MissingFileIsAnEmptyStateAndWritesLeaveNoTemporaries)
{
    // The folder "sub" does not exist yet, so this also covers a first start, where the folder has
    // to be made before the file can be written.
    StateStore store((folder / "sub" / "state.toml").string());
    std::string error;
    ASSERT_TRUE(store.load(error)) << error;
    EXPECT_TRUE(store.state().empty());
    StateWriter writer(store.path());
    // The writer gets the new text and the text the file is taken to hold now. Taking the outcome
    // ends the write: afterwards the writer is no longer running and may be asked about its files.
    writer.start(format_state(sample_state()), format_state(store.state()));
    const DurableWrite outcome = writer.take_outcome();
    ASSERT_TRUE(outcome.written) << outcome.problem;
    EXPECT_FALSE(writer.running());
    EXPECT_EQ(entries(), (std::vector<std::string>{"state.toml", "sub"}));

    // A second store has nothing in memory, so what it returns must have come from the file.
    StateStore again(store.path());
    ASSERT_TRUE(again.load(error)) << error;
    EXPECT_EQ(again.state(), sample_state());
}

TEST_F(StateStoreTest, CorruptFileIsSetAsideNotOverwritten)
{
    const fs::path path = folder / "state.toml";
    std::ofstream(path) << "format = 1\n[[device]\n";  // broken TOML
    StateStore store(path.string());
    std::string error;
    // A corrupt file is not a failed load. The store reports success with an empty state, and the
    // damaged text is kept under another name, byte for byte. The single entry also shows that
    // loading writes no new state file.
    ASSERT_TRUE(store.load(error)) << error;
    EXPECT_TRUE(store.state().empty());
    const auto names = entries();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("state.toml.corrupt-")) << names[0];
    EXPECT_EQ(read(folder / names[0]), "format = 1\n[[device]\n");
}

namespace {

// Stand-ins for the folder flush after the rename.
int folder_flush_works(int fd)
{
    return ::fsync(fd);
}

// Fails the way fsync does, with -1 and the reason in errno.
int folder_flush_fails(int)
{
    errno = EIO;
    return -1;
}

// Fails, and moves the whole folder away first, so that the previous version
// cannot be put back either.
std::filesystem::path folder_to_move;
// The folder comes from a variable outside the function because the hook is a plain function
// pointer, which can carry no data of its own. It must be set before each write that uses this
// hook.
int folder_flush_fails_for_good(int)
{
    fs::rename(folder_to_move, folder_to_move.string() + "-moved");
    errno = EIO;
    return -1;
}

// The pid of a process that has ended: it names nobody now.
pid_t ended_process()
{
    // Waiting for the child matters. Until it is reaped, an ended process still holds its pid and
    // would look alive to a check by pid.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

TEST_F(StateStoreTest, WhatAFailedFolderFlushReportsIsWhatTheFileHolds)
{
    struct Case {
        const char *what;
        FolderSync sync;
        bool written;  // reported, and the new text is the file
    };
    // The last case reports a write and a problem together: the new text is in the file, but its
    // folder was not flushed. The result says what the file holds, not whether every step
    // succeeded.
    const Case cases[] = {
        {"flushed", folder_flush_works, true},
        {"folder flush fails: the previous version is put back", folder_flush_fails, false},
        {"the previous version cannot be put back: the new one stays", folder_flush_fails_for_good, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path sub = folder / "case";
        fs::create_directories(sub);
        const std::string path = (sub / "state.toml").string();
        std::ofstream(path) << "old";
        folder_to_move = sub;
        // The third argument is the previous text, which is what gets put back when the folder
        // flush fails.
        const DurableWrite outcome = write_file_durably(path, "new", "old", c.sync);
        EXPECT_EQ(outcome.written, c.written);
        EXPECT_EQ(outcome.problem.empty(), c.sync == folder_flush_works) << outcome.problem;
        // The third case has moved the folder by now, so the files are looked for where they went.
        const fs::path now = fs::exists(sub) ? sub : fs::path(sub.string() + "-moved");
        EXPECT_EQ(read(now / "state.toml"), c.written ? "new" : "old");
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(now))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"state.toml"}) << "no temporary stays";
        // The next case uses the same folder name and must not find files from this one.
        fs::remove_all(now);
    }
}

TEST_F(StateStoreTest, LoadRemovesOnlyTheTemporariesOfInstancesThatAreGone)
{
    const pid_t gone = ended_process();
    // One that runs while the store loads.
    const pid_t alive = ::fork();
    ASSERT_GE(alive, 0);
    if (alive == 0) {
        ::pause();
        ::_exit(0);
    }

    struct Case {
        std::string name;
        bool removed;
    };
    const std::string dead = std::to_string(gone);
    // A file is removed only if its name is the state file's name, ".tmp-" and nothing but a pid,
    // and that pid is this process or one that has ended. A trailing "x", a missing pid, another
    // base name or the "corrupt" suffix each protect it.
    const Case cases[] = {
        {"state.toml.tmp-" + dead, true},
        {"state.toml.tmp-" + std::to_string(::getpid()), true},  // an earlier instance under this pid
        {"state.toml.tmp-" + std::to_string(alive), false},
        {"state.toml.tmp-" + dead + "x", false},
        {"state.toml.tmp-", false},
        {"other.toml.tmp-" + dead, false},
        {"state.toml.corrupt-" + dead, false},
    };
    for (const Case &c : cases)
        std::ofstream(folder / c.name) << "half a state file";
    // Locked: an instance this process cannot see (another pid namespace) is writing it.
    const std::string locked_name = "state.toml.tmp-" + std::to_string(ended_process());
    std::ofstream(folder / locked_name) << "being written";
    const int locked = ::open((folder / locked_name).c_str(), O_RDONLY);
    // By its name this file could go, since the pid has ended; the lock alone protects it. A flock
    // belongs to one opening of a file, so it also holds against a second opening in the same
    // process.
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    StateStore store((folder / "state.toml").string());
    std::string error;
    // The result is kept and checked later, because a failed ASSERT returns at once and would
    // leave the sleeping child behind.
    const bool loaded = store.load(error);
    ::close(locked);
    ::kill(alive, SIGKILL);
    ::waitpid(alive, nullptr, 0);
    ASSERT_TRUE(loaded) << error;
    for (const Case &c : cases)
        EXPECT_NE(fs::exists(folder / c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(folder / locked_name));
}
