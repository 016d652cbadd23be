// Who the service admits: its own user, root, and the members of a shared
// group; checked as a table and with real peers of other users.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/peer_admission.h"
#include "service_fixture.h"
#include "tidewell/client_api.h"

namespace {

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
}

}  // namespace
