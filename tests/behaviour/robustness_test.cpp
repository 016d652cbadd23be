// What a real service meets: being killed mid-write, strangers, and clients
// that send half a frame, garbage, or never read their replies.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "eventually.h"
#include "scoped_library.h"
#include "state/persisted_state.h"
#include "protocol/messages.h"
#include "raw_socket.h"
#include "service_fixture.h"
#include "test_files.h"

namespace {

constexpr int kInterfaces = 16;

std::string one_device_config()
{
    std::string text = "[[device]]\nname = \"Crash Unit\"\nserial = 77\nfirmware_version = \"1.0\"\n"
                       "firmware_ean = 4260123450014\nhardware_ean = 4260123450021\n";
    for (int i = 0; i < kInterfaces; ++i)
        text += "[[device.interface]]\nname = \"Port " + std::to_string(i) + "\"\ntype = \"CAN\"\n";
    return text;
}

// Per interface: the last name the service acknowledged, and the names tried
// after it whose outcome is unknown (the call failed mid-way, so the write may
// or may not have become durable).
struct Names {
    std::string acknowledged;
    std::vector<std::string> in_doubt;
};

void record(Names &slot, const std::string &name, bool acknowledged)
{
    if (acknowledged)
        slot = {name, {}};
    else
        slot.in_doubt.push_back(name);
}

// The state file holds, for each interface, its last acknowledged name or one
// tried after it; never an older one, never none once one was acknowledged.
void expect_kept(const std::map<int, Names> &names, const std::string &state_path)
{
    std::string problem;
    const auto state = parse_state(read_file(state_path), problem);
    ASSERT_TRUE(state) << problem;
    ASSERT_TRUE(state->count(77));
    const DeviceState &device = state->at(77);
    ASSERT_FALSE(device.interfaces.empty());
    for (const auto &[interface_, slot] : names) {
        if (slot.acknowledged.empty() && slot.in_doubt.empty())
            continue;
        SCOPED_TRACE("interface " + std::to_string(interface_));
        const auto found = device.interfaces.find(static_cast<uint16_t>(interface_));
        if (found == device.interfaces.end() || !found->second.name) {
            // Only right when nothing was ever acknowledged for it.
            EXPECT_TRUE(slot.acknowledged.empty()) << "lost \"" << slot.acknowledged << "\"";
            continue;
        }
        const std::string &kept = *found->second.name;
        const bool expected = kept == slot.acknowledged ||
                              std::find(slot.in_doubt.begin(), slot.in_doubt.end(), kept) != slot.in_doubt.end();
        EXPECT_TRUE(expected) << "state holds \"" << kept << "\", last acknowledged \"" << slot.acknowledged << "\"";
    }
}

// Kills the service `kills` times, each once `acknowledged` has grown by 10,
// restarting it each time; then lets `minimum` renames through in all.
void kill_repeatedly(ServiceFixture &service, const std::function<int()> &acknowledged, int kills, int minimum)
{
    for (int kill = 0; kill < kills; ++kill) {
        const int before = acknowledged();
        // Let some renames through, then kill in the middle of the next ones.
        eventually([&] { return acknowledged() >= before + 10; }, std::chrono::milliseconds(5000));
        service.kill();
        service.restart();
    }
    eventually([&] { return acknowledged() >= minimum; }, std::chrono::milliseconds(15000));
}

TEST(Robustness, KilledMidRenameKeepsEveryAcknowledgedName)
{
    ServiceFixture service(one_device_config());
    service.start();

    std::map<int, Names> names;
    std::atomic<bool> stop{false};
    std::atomic<int> acknowledged_count{0};
    std::thread renamer([&] {
        ScopedLibrary library;
        for (int attempt = 0; !stop; ++attempt) {
            const int interface_ = attempt % kInterfaces;
            const std::string name = "Name " + std::to_string(attempt);
            const Ttw_status status = tw_set_interface_name(0, static_cast<uint16_t>(interface_), name.c_str());
            record(names[interface_], name, status == TW_STATUS_SUCCESS);
            if (status == TW_STATUS_SUCCESS)
                ++acknowledged_count;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    kill_repeatedly(service, [&] { return acknowledged_count.load(); }, 6, 60);
    stop = true;
    renamer.join();
    ASSERT_EQ(service.stop(), 0);
    ASSERT_GE(acknowledged_count.load(), 60) << "too few renames got through to mean anything";
    expect_kept(names, service.state_path());
    // No temporary or set-aside file was left behind as the only copy.
    EXPECT_EQ(service.log().find("corrupt"), std::string::npos) << service.log();
}

// Many clients writing at once, so the service's writes hold several changes
// each when it is killed. Each writer is a process of its own with its own
// library connection, renaming interfaces no other writer touches, and notes
// each outcome in a file of its own.
TEST(Robustness, KilledMidWriteOfManyWritersKeepsEveryAcknowledgedName)
{
    constexpr int kWriters = 8;
    ServiceFixture service(one_device_config());
    service.start();

    struct Shared {
        std::atomic<int> acknowledged;
        std::atomic<bool> stop;
    };
    void *memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Shared *shared = new (memory) Shared{};
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::ofstream notes(service.folder() + "/writer-" + std::to_string(w));
            tw_client_init();
            for (int attempt = 0; !shared->stop; ++attempt) {
                const int interface_ = w + kWriters * (attempt % (kInterfaces / kWriters));
                const std::string name = "Writer " + std::to_string(w) + " name " + std::to_string(attempt);
                const Ttw_status status = tw_set_interface_name(0, static_cast<uint16_t>(interface_), name.c_str());
                notes << (status == TW_STATUS_SUCCESS ? 'A' : 'D') << ' ' << interface_ << ' ' << name << '\n';
                if (status == TW_STATUS_SUCCESS)
                    ++shared->acknowledged;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            tw_client_shutdown();
            notes.close();
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    kill_repeatedly(service, [&] { return shared->acknowledged.load(); }, 8, 200);
    shared->stop = true;
    for (const pid_t pid : writers)
        ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    const int acknowledged = shared->acknowledged.load();
    ::munmap(memory, sizeof(Shared));
    ASSERT_EQ(service.stop(), 0);
    ASSERT_GE(acknowledged, 200) << "too few renames got through to mean anything";

    std::map<int, Names> names;
    for (int w = 0; w < kWriters; ++w) {
        std::istringstream notes(read_file(service.folder() + "/writer-" + std::to_string(w)));
        char outcome = 0;
        int interface_ = 0;
        std::string name;
        while (notes >> outcome >> interface_ && std::getline(notes >> std::ws, name))
            record(names[interface_], name, outcome == 'A');
    }
    expect_kept(names, service.state_path());
    EXPECT_EQ(service.log().find("corrupt"), std::string::npos) << service.log();
}

TEST(Robustness, AnotherUserIsRefusedAndLogged)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    ServiceFixture service;
    service.start();
    // Open the way through the file system, so the service's own uid check
    // is what stands between the stranger and the devices.
    const std::filesystem::path socket = service.socket_path();
    ASSERT_EQ(::chmod(service.folder().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socket.parent_path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The client, as nobody: its status is the exit code.
        const uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(250);
        tw_client_init();
        uint16_t count = 0;
        const Ttw_status status = tw_scan_for_devices(&count);
        ::_exit(status > 249 ? 249 : status);
    }
    int wait_status = 0;
    ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status));
    const int status = WEXITSTATUS(wait_status);
    if (status == 250)
        GTEST_SKIP() << "this machine does not let root become nobody";
    EXPECT_NE(status, TW_STATUS_SUCCESS) << "a stranger was served";
    EXPECT_TRUE(eventually([&service] { return service.log().find("refused a connection from uid 65534") !=
                                               std::string::npos; }))
        << service.log();

    // The owner is still served.
    ScopedLibrary library;
    uint16_t count = 0;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
}

TEST(Robustness, HalfFramesAndGarbageDoNotStallOthers)
{
    ServiceFixture service;
    service.start();

    // One client stops after half a frame header, another after a hello and
    // half a request; both stay connected.
    RawSocket half_header(service.socket_path());
    ASSERT_TRUE(half_header.send({0x10, 0x00}));
    RawSocket half_request(service.socket_path());
    const auto hello = protocol::encode_framed(protocol::Hello{});
    std::vector<uint8_t> partial = hello;
    partial.insert(partial.end(), {0x06, 0x00, 0x00, 0x00, 0x03});
    ASSERT_TRUE(half_request.send(partial));

    // Another floods garbage until the service throws it out.
    std::atomic<bool> flood_closed{false};
    std::thread flood([&] {
        RawSocket garbage(service.socket_path());
        std::vector<uint8_t> junk(64 * 1024);
        for (size_t i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<uint8_t>(i * 131 + 7);
        for (int i = 0; i < 64 && garbage.send(junk); ++i) {
        }
        flood_closed = garbage.closed_by_peer(5000);
    });

    // Meanwhile the library is answered within its deadline, call after call.
    ScopedLibrary library;
    for (int i = 0; i < 200; ++i) {
        uint64_t serial = 0;
        ASSERT_EQ(tw_get_serial_number(static_cast<uint16_t>(i % 3), &serial), TW_STATUS_SUCCESS) << "call " << i;
    }
    flood.join();
    EXPECT_TRUE(flood_closed) << "the garbage client was never dropped";
    EXPECT_FALSE(half_header.closed_by_peer(0));
}

TEST(Robustness, AClientThatNeverReadsItsRepliesIsDroppedAndLogged)
{
    ServiceFixture service;
    service.start();

    // Hello and thousands of name requests per round, never reading a reply:
    // the replies fill the socket, the service stops reading, and the sends
    // block until the service lets the client go.
    std::vector<uint8_t> burst = protocol::encode_framed(protocol::Hello{});
    protocol::Request name;
    name.op = protocol::Operation::get_device_name;
    const std::vector<uint8_t> one = protocol::encode_framed(name);
    for (int i = 0; i < 4096; ++i)
        burst.insert(burst.end(), one.begin(), one.end());
    std::thread stubborn([&] {
        RawSocket client(service.socket_path());
        for (int round = 0; round < 100 && client.send(burst); ++round) {
        }
    });

    const bool dropped = eventually(
        [&] { return service.log().find("does not read its replies; dropped") != std::string::npos; },
        std::chrono::milliseconds(30000));
    if (!dropped)
        service.kill();  // the only way to unblock the sender
    stubborn.join();
    ASSERT_TRUE(dropped) << service.log();

    ScopedLibrary library;
    uint64_t serial = 0;
    EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS) << "others are still served";
}

}  // namespace
