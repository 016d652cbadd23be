// The write path without sockets: the simulated devices, the state file in a
// fresh folder, and a folder flush that tests can make fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

#include "config/config_parser.h"
#include "config/demo_config.h"
#include "devices/simulated_backend.h"
#include "server/group_commit.h"
#include "state/state_store.h"
#include "state/state_writer.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// Global because folder_flush is passed as a plain function and cannot carry state. Atomic so that
// a test can change it while a write may be reading it.
std::atomic<bool> folder_flush_fails{false};

// Stands in for the flush of the folder and keeps the convention of fsync: 0 on success, or -1
// with errno set.
int folder_flush(int fd)
{
    if (!folder_flush_fails)
        return ::fsync(fd);
    errno = EIO;
    return -1;
}

// Simulated devices that can refuse a change once the file holds it, as a
// kernel refuses link modes its driver does not take.
class RefusingBackend : public SimulatedBackend {
public:
    using SimulatedBackend::SimulatedBackend;
    Outcome complete(const AppliedChange &applied) override
    {
        if (refuse)
            return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
        return SimulatedBackend::complete(applied);
    }
    bool refuse = false;
};

class GroupCommitTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, and each uses earlier ones: the store
    // needs the folder, the writer the store's path, and the commits all three of backend, store
    // and writer. Reordering the fields would hand over objects that do not exist yet.
    GroupCommitTest()
        : folder(make_folder()), configured(parse_config(demo_config_text(), "demo").devices),
          store((folder / "state.toml").string()), backend(configured), writer(store.path(), folder_flush),
          commits({&backend}, store, writer)
    {
        // The flag outlives a test, and one test ends with it set, so every test starts by
        // clearing it.
        folder_flush_fails = false;
    }
    ~GroupCommitTest() override { fs::remove_all(folder); }

    static fs::path make_folder()
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/pellion-commit-test-XXXXXX";
        return ::mkdtemp(pattern) ? fs::path(pattern) : fs::path();
    }

    // Follows the path of a real set: the backend takes the new value at once and describes the
    // change, then the change is submitted for writing. The waiter is the number under which its
    // answer comes back.
    void rename_device(uint16_t device, const std::string &name, GroupCommit::Waiter waiter)
    {
        AppliedChange applied;
        ASSERT_EQ(backend.set_device_name(device, name, applied), TW_STATUS_SUCCESS);
        commits.submit(std::move(applied), waiter);
    }
    void set_modes(uint16_t device, uint16_t interface_, uint16_t mode, GroupCommit::Waiter waiter)
    {
        AppliedChange applied;
        ASSERT_EQ(backend.set_eth_interface_mode(device, interface_, mode, applied), TW_STATUS_SUCCESS);
        commits.submit(std::move(applied), waiter);
    }
    std::string name_of(uint16_t device)
    {
        std::string name;
        backend.device_name(device, name);
        return name;
    }
    uint16_t modes_of(uint16_t device, uint16_t interface_)
    {
        uint16_t mode = 0;
        backend.eth_interface_mode(device, interface_, mode);
        return mode;
    }
    // What the state file holds now.
    PersistedState file()
    {
        // A missing or unreadable state file counts as an empty state here, so a comparison with a
        // filled state fails instead of throwing.
        std::string problem;
        return parse_state(read_file(store.path()), problem).value_or(PersistedState{});
    }
    // Waits until the running write has ended, without taking its outcome.
    void wait_for_write_end()
    {
        // The descriptor becomes readable when the write ends. The limit of ten seconds turns a
        // write that hangs into a failed test.
        pollfd entry{commits.ready_fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 10000), 1);
    }

    fs::path folder;
    DeviceSet configured;
    StateStore store;
    RefusingBackend backend;
    StateWriter writer;
    GroupCommit commits;
};

using Answers = std::vector<std::pair<GroupCommit::Waiter, Ttw_status>>;

Answers plain(const std::vector<GroupCommit::Answer> &answers)
{
    Answers out;
    for (const auto &answer : answers)
        out.emplace_back(answer.waiter, answer.outcome.status);
    return out;
}

} // namespace

TEST_F(GroupCommitTest, ChangesArrivingDuringAWriteGoToDiskTogetherInTheNext)
{
    // Nothing is being written yet, so this change starts a write by itself; the two after it
    // arrive too late for that one and are collected.
    rename_device(0, "First", 1);
    EXPECT_TRUE(writer.running());
    rename_device(1, "Second", 2);
    set_modes(0, 0, 0x0282, 3);
    // Readers see every change at once, durable or not.
    EXPECT_EQ(name_of(0), "First");
    EXPECT_EQ(name_of(1), "Second");
    EXPECT_EQ(modes_of(0, 0), 0x0282);

    // finish_write waits for the running write, returns its answers and starts the next write with
    // what has been collected, which is why the commits are busy again afterwards.
    EXPECT_EQ(plain(commits.finish_write()), (Answers{{1, TW_STATUS_SUCCESS}}));
    EXPECT_TRUE(commits.busy()) << "the two that waited are being written";
    EXPECT_EQ(plain(commits.finish_write()), (Answers{{2, TW_STATUS_SUCCESS}, {3, TW_STATUS_SUCCESS}}));
    EXPECT_FALSE(commits.busy());

    PersistedState expected;
    expected[configured[0].serial].name = "First";
    expected[configured[1].serial].name = "Second";
    expected[configured[0].serial].interfaces[0].mode = 0x0282;
    // File, store and served values must agree once nothing is pending.
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(store.state(), expected);
    EXPECT_EQ(commits.served_state(), expected);
}

TEST_F(GroupCommitTest, AFailedWriteAnswersAllItHeldAndServesWhatTheFileHolds)
{
    rename_device(0, "Kept", 1);
    commits.finish_write();
    const uint16_t configured_mode = modes_of(0, 0);

    // A failing write of one change, while a later change of the same name
    // and another device's waits for the next write, which works.
    folder_flush_fails = true;
    rename_device(0, "Lost", 2);
    rename_device(1, "Other", 3);
    rename_device(0, "Later", 4);
    // The flag may be cleared only after the failing write has ended, or its flush might still
    // succeed. It must be cleared before finish_write, which starts the next write.
    wait_for_write_end();
    folder_flush_fails = false;
    EXPECT_EQ(plain(commits.finish_write()), (Answers{{2, TW_STATUS_OPERATION_FAILED}}));
    // Undoing "Lost" must not bring back "Kept", because a newer change of the same name is
    // already being served.
    EXPECT_EQ(name_of(0), "Later") << "the later change still waits: it stays";
    EXPECT_EQ(plain(commits.finish_write()), (Answers{{3, TW_STATUS_SUCCESS}, {4, TW_STATUS_SUCCESS}}));
    EXPECT_EQ(file()[configured[0].serial].name, "Later");

    // A failing write with nothing after it: every value goes back to the file's.
    folder_flush_fails = true;
    rename_device(0, "Gone", 5);
    set_modes(0, 0, 0x0282, 6);
    rename_device(2, "Gone too", 7);
    wait_for_write_end();
    const PersistedState before = file();
    EXPECT_EQ(plain(commits.finish_write()), (Answers{{5, TW_STATUS_OPERATION_FAILED}}));
    // The flag is still set, so the second write fails as well, and both changes it held get the
    // failure.
    EXPECT_EQ(plain(commits.finish_write()),
              (Answers{{6, TW_STATUS_OPERATION_FAILED}, {7, TW_STATUS_OPERATION_FAILED}}));
    EXPECT_EQ(name_of(0), "Later");
    EXPECT_EQ(modes_of(0, 0), configured_mode);
    // This device's name was never written to the file, so it goes back to the configured one.
    EXPECT_EQ(name_of(2), configured[2].name);
    EXPECT_EQ(file(), before);
    EXPECT_EQ(store.state(), before);
    EXPECT_EQ(commits.served_state(), before);
}

TEST_F(GroupCommitTest, AChangeTheDeviceRefusesIsTakenBackFromFileAndServedValue)
{
    // Puts a first value in the file, so that taking back the second has something other than the
    // configured mode to return to.
    set_modes(0, 0, 0x0282, 1);
    commits.finish_write();
    const PersistedState before = file();

    backend.refuse = true;
    set_modes(0, 0, 0x0284, 2);
    // The write itself succeeds and the device then refuses, so the file holds a value that is not
    // in force. A second write to restore 0x0282 starts here, and no answer is given yet.
    EXPECT_EQ(plain(commits.finish_write()), Answers{}) << "the client waits until the file has the old value back";
    backend.refuse = false;
    // The client gets the device's reason for refusing, not the success of the write that restored
    // the old value.
    EXPECT_EQ(plain(commits.finish_write()), (Answers{{2, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE}}));
    EXPECT_FALSE(commits.busy());
    EXPECT_EQ(modes_of(0, 0), 0x0282);
    EXPECT_EQ(file(), before);
    EXPECT_EQ(commits.served_state(), before);
}
