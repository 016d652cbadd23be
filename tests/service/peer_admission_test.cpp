// Who the service admits: its own user, root, and the members of a shared
// group; checked as a table and with real peers of other users.
#include <gtest/gtest.h>

#include <chrono>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/peer_admission.h"
#include "service_fixture.h"
#include "tidewell/client_api.h"
#include "test_files.h"

namespace {

// Waits up to 10 seconds for `text` in the service's log.
bool wait_for_log(const ServiceFixture &service, const std::string &text)
{
    for (int tries = 0; tries < 1000; ++tries) {
        if (service.log().find(text) != std::string::npos)
            return true;
        ::usleep(10000);
    }
    return false;
}

TEST(PeerAdmission, OwnUserRootAndTheSharedGroup)
{
    const struct {
        const char *name;
        PeerCredentials peer;
        std::optional<gid_t> shared;
        bool admitted;
    } cases[] = {
        {"own user", {1000, 1000, {}}, std::nullopt, true},
        {"root", {0, 0, {}}, std::nullopt, true},
        {"another user", {1001, 1001, {}}, std::nullopt, false},
        {"another user in the group by its primary gid", {1001, 990, {}}, 990u, true},
        {"another user in the group as a supplementary one", {1001, 1001, {27, 990}}, 990u, true},
        {"another user outside the group", {1001, 1001, {27}}, 990u, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(peer_admitted(c.peer, 1000, c.shared), c.admitted) << c.name;
}

TEST(PeerAdmission, OneUserOfASharedSocketTakesOnlyItsShare)
{
    const ConnectionLimits limits{1000, 50, 250};
    const struct {
        const char *name;
        bool owner;
        size_t open;
        size_t of_uid;
        Room room;
    } cases[] = {
        {"a first connection", false, 0, 0, Room::fits},
        {"another user below its share", false, 600, 249, Room::fits},
        {"another user at its share", false, 300, 250, Room::share_used},
        {"others leave the owners' places free", false, 950, 10, Room::service_full},
        {"an owner in the kept places", true, 950, 0, Room::fits},
        {"an owner at the limit", true, 1000, 0, Room::service_full},
    };
    for (const auto &c : cases)
        EXPECT_EQ(room_for(c.owner, c.open, c.of_uid, limits), c.room) << c.name;
}

// Runs `body` as uid/gid `id` with the supplementary groups given, in a
// child, and returns its exit code.
template <typename Body>
int run_as(uid_t id, std::vector<gid_t> groups, Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the library as uid/gid `id` with the supplementary groups given, in a
// child; its scan status.
int scan_as(uid_t id, std::vector<gid_t> groups)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
            ::_exit(100);
        uint16_t count = 0;
        Ttw_status status = tw_client_init();
        if (status == TW_STATUS_SUCCESS)
            status = tw_scan_for_devices(&count);
        ::_exit(status == TW_STATUS_SUCCESS ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PeerAdmission, AServiceSharedWithAGroupServesItsMembersOnly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as other users";
    const group *shared = ::getgrnam("nogroup");
    if (!shared)
        GTEST_SKIP() << "no group \"nogroup\" on this system";
    ServiceFixture service({}, {"--allow-group", "nogroup"});
    service.start();
    ASSERT_EQ(::chmod(service.folder().c_str(), 0711), 0);  // the fixture's own folder: passable
    // uid 65534 with the group as a supplementary one.
    EXPECT_EQ(scan_as(65534, {shared->gr_gid}), 0) << service.log();
    // Without the group the file rights already keep a peer out; opened up,
    // the service itself still refuses it.
    EXPECT_EQ(scan_as(65533, {65533}), 1);
    const std::string socket_folder = service.socket_path().substr(0, service.socket_path().rfind('/'));
    ASSERT_EQ(::chmod(socket_folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(service.socket_path().c_str(), 0666), 0);
    EXPECT_EQ(scan_as(65533, {65533}), 1);
    EXPECT_NE(service.log().find("refused a connection from uid 65533"), std::string::npos) << service.log();

    // The refused peer is told why, through the library.
    const int told = run_as(65533, {65533}, [] {
        const Ttw_status status = tw_client_init();
        char reason[256] = {};
        tw_get_last_refusal_reason(reason, sizeof reason);
        const bool explained = std::string(reason) == "this service serves uid 0 and group nogroup only; you are uid 65533";
        return status == TW_STATUS_OPERATION_NOT_PERMITTED && explained ? 0 : 1;
    });
    EXPECT_EQ(told, 0);
}

// A group member holding a thousand connections that never say Hello locks
// nobody out: it gets its share, root and another member are served at once
// (within the library's 2-second deadline), and the silent ones are closed.
TEST(PeerAdmission, IdleConnectionsOfOneMemberLockNobodyOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as other users";
    const group *shared = ::getgrnam("nogroup");
    if (!shared)
        GTEST_SKIP() << "no group \"nogroup\" on this system";
    ServiceFixture service({}, {"--allow-group", "nogroup"});
    service.start();
    ASSERT_EQ(::chmod(service.folder().c_str(), 0711), 0);
    constexpr int kIdle = 1000;
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const std::string path = service.socket_path();
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        rlimit limit{kIdle + 64, kIdle + 64};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        const gid_t group = shared->gr_gid;
        if (::setgroups(1, &group) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        int connected = 0;
        for (int i = 0; i < kIdle; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            connected += fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        }
        [[maybe_unused]] const ssize_t wrote = ::write(ready[1], &connected, sizeof connected);
        char done = 0;
        [[maybe_unused]] const ssize_t got = ::read(release[0], &done, 1);  // hold them until told
        ::_exit(0);
    }
    int connected = 0;
    ASSERT_EQ(::read(ready[0], &connected, sizeof connected), static_cast<ssize_t>(sizeof connected));
    EXPECT_EQ(connected, kIdle);
    // The service took them all in (accepted or refused) before the others come.
    const auto taken_in = [&] {
        const std::string log = service.log();
        size_t count = 0;
        for (const char *line : {") connected\n", "refused a connection from pid"})
            for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
                ++count;
        return count;
    };
    for (int tries = 0; tries < 1000 && taken_in() < kIdle; ++tries)
        ::usleep(2000);
    EXPECT_NE(service.log().find("the most one user of a shared service may"), std::string::npos);

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(scan_as(0, {0}), 0) << "root";
    // Reported, not judged: bench/ holds the figures.
    RecordProperty("root_first_scan_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - asked)
                                        .count()));
    EXPECT_EQ(scan_as(65533, {shared->gr_gid}), 0) << "another member";
    EXPECT_TRUE(wait_for_log(service, "sent no Hello within 3 seconds; closed")) << service.log();
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    ::waitpid(holder, nullptr, 0);
    for (const int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

}  // namespace
