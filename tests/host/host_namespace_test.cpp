// The service serving veth interfaces of a private network namespace that the
// test process enters first, checked through the real library, pellionctl
// and `ip`. Skips with the reason where no namespace can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <linux/capability.h>
#include <linux/ethtool.h>

#include "devices/host/host_kernel.h"

#include "namespace_links.h"
#include "service_fixture.h"
#include "tidewell/client_api.h"
#include "test_files.h"

namespace links = namespace_links;
using namespace std::chrono_literals;

namespace {

// With the interfaces the fixture makes, this gives device 0 for the group (grp-1, grp-2), device
// 1 for pt-a and device 2 for pt-b, the indices most tests below rely on. No pattern matches
// other-*, and the tests expect lo to stay out of the listing although it is named here.
constexpr const char *kConfig = R"(
[host]
interfaces = ["pt-*", "grp-*", "lo"]
[[host.group]]
name = "Bench pair"
interfaces = ["grp-*"]
)";

// EXPECT rather than ASSERT, because ASSERT can only return from a void function. The zeroed
// buffer makes the result an empty string when a failed call writes nothing.
std::string device_name(uint16_t device)
{
    char name[64] = {};
    EXPECT_EQ(tw_get_device_name(device, name, sizeof name), TW_STATUS_SUCCESS);
    return name;
}

std::string interface_name(uint16_t device, uint16_t interface_)
{
    char name[64] = {};
    EXPECT_EQ(tw_get_interface_name(device, interface_, name, sizeof name), TW_STATUS_SUCCESS);
    return name;
}

// Device names and their interfaces' names, in scan order.
std::vector<std::string> listing()
{
    // The scan fixes the indices that the loop walks, so calling this is not a pure read: after
    // interfaces come or go, it renumbers the devices.
    uint16_t count = 0;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    std::vector<std::string> lines;
    for (uint16_t d = 0; d < count; ++d) {
        std::string line = device_name(d) + ":";
        uint16_t interfaces = 0;
        EXPECT_EQ(tw_get_num_interfaces(d, &interfaces), TW_STATUS_SUCCESS);
        for (uint16_t i = 0; i < interfaces; ++i)
            line += " " + interface_name(d, i);
        lines.push_back(line);
    }
    return lines;
}

Ttw_eth_link_state link_state(uint16_t device, uint16_t interface_)
{
    Ttw_interface_status status{};
    EXPECT_EQ(tw_get_interface_status(device, interface_, &status), TW_STATUS_SUCCESS);
    // The type is checked before the eth part is read, since link_state is taken from that part.
    EXPECT_EQ(status.type_, TW_INTERFACE_T);
    return static_cast<Ttw_eth_link_state>(status.phy_interface.eth.link_state);
}

class HostNamespace : public testing::Test {
protected:
    // GTEST_SKIP returns from here and keeps the test body from running, while TearDown still
    // runs. Only one end of each pair needs removing, as the kernel deletes a veth's peer with it;
    // pt-c is there for a pair left over from the test that adds it. "ifindex" in the JSON output
    // is the sign that a link exists.
    void SetUp() override
    {
        if (const std::string why = links::enter(); !why.empty())
            GTEST_SKIP() << why;
        // Every test starts from the same interfaces: two single veth ends,
        // a grouped pair, and an unlisted pair.
        for (const char *name : {"pt-a", "pt-c", "grp-1", "other-1"})
            if (links::ip_link_json(name).find("ifindex") != std::string::npos)
                links::remove(name);
        // The first pair doubles as the probe for veth support: its failure skips the test. The
        // later pairs are made outside the try block, so an exception from them counts as a
        // failure.
        try {
            links::create_veth("pt-a", "pt-b");
        } catch (const std::runtime_error &error) {
            GTEST_SKIP() << "veth interfaces cannot be made here: " << error.what();
        }
        links::create_veth("grp-1", "grp-2");
        links::create_veth("other-1", "other-2");
    }
    void TearDown() override { tw_client_shutdown(); }

    // Kept out of SetUp so that a test can change links before the service first sees them, or run
    // a service of its own instead. The service must be up before the client library connects to
    // it.
    void start()
    {
        service_.start();
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    }

    // Configured here but launched only by start(). As a member it is destroyed after TearDown, so
    // the client has shut down by then.
    ServiceFixture service_{kConfig};
};

TEST_F(HostNamespace, ListsListedInterfacesGroupedAndNothingElse)
{
    start();
    EXPECT_EQ(listing(), (std::vector<std::string>{"Bench pair: grp-1 grp-2", "pt-a: pt-a", "pt-b: pt-b"}));
    // The serial number is the first interface's MAC address.
    uint64_t serial = 0;
    ASSERT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
    std::string mac;
    // Walks the six bytes from the top: a serial of 0x02aabbccddee gives "02:" at shift 40, "aa:"
    // at 32 and so on to "ee" at shift 0, where the colon is left off. Four chars hold two digits,
    // the colon and the terminator.
    for (int shift = 40; shift >= 0; shift -= 8) {
        char byte[4];
        std::snprintf(byte, sizeof byte, shift ? "%02x:" : "%02x", static_cast<unsigned>((serial >> shift) & 0xff));
        mac += byte;
    }
    EXPECT_NE(links::ip_link_json("grp-1").find(mac), std::string::npos) << mac;
    char firmware[256] = {};
    ASSERT_EQ(tw_get_firmware_version(0, firmware, sizeof firmware), TW_STATUS_SUCCESS);
    EXPECT_EQ(std::string(firmware), "veth");
    // Starts at 1 so that the zero expected below can only come from the call having written it.
    uint64_t ean = 1;
    EXPECT_EQ(tw_get_hardware_ean(0, &ean), TW_STATUS_SUCCESS);
    EXPECT_EQ(ean, 0u);

    const std::string listed = command_output(std::string(PELLIONCTL_PATH) + " list");
    for (const char *name : {"Bench pair", "grp-2", "pt-b", "10/100/1000 BASE-T Ethernet"})
        EXPECT_NE(listed.find(name), std::string::npos) << name << " in\n" << listed;
    // The trailing space in "lo " keeps longer words that merely contain those letters from
    // matching.
    for (const char *name : {"other-", "lo "})
        EXPECT_EQ(listed.find(name), std::string::npos) << name << " in\n" << listed;
}

TEST_F(HostNamespace, LinkComesUpWhenThePeerComesUp)
{
    links::set_up("pt-a", true);
    start();
    ASSERT_EQ(interface_name(1, 0), "pt-a");
    EXPECT_EQ(link_state(1, 0), TW_ETH_LINK_STATE_DOWN);
    Ttw_interface_status status{};
    ASSERT_EQ(tw_get_interface_status(1, 0, &status), TW_STATUS_SUCCESS);
    EXPECT_EQ(status.phy_interface.eth.link_mode, 0);  // no running mode while down

    links::set_up("pt-b", true);
    for (int tries = 0; tries < 50 && link_state(1, 0) != TW_ETH_LINK_STATE_UP; ++tries)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(link_state(1, 0), TW_ETH_LINK_STATE_UP);
    EXPECT_EQ(link_state(2, 0), TW_ETH_LINK_STATE_UP);
    ASSERT_EQ(tw_get_interface_status(1, 0, &status), TW_STATUS_SUCCESS);
    // veth runs at 10 Gbit/s full duplex: no speed bit names that, duplex it is.
    EXPECT_EQ(status.phy_interface.eth.link_mode, TW_ETH_LINK_MODE_DUPLEX_FULL);
    // The kernel's link state read with its diagnostics agrees; veth has no
    // PHY, so no SQI, and no extended state or count.
    Ttw_eth_diagnostics diagnostics{};
    diagnostics.struct_size = sizeof diagnostics;
    ASSERT_EQ(tw_get_eth_diagnostics(1, 0, &diagnostics), TW_STATUS_SUCCESS);
    EXPECT_EQ(diagnostics.sqi_valid, 0);
    EXPECT_EQ(diagnostics.link_down_valid, 0);
    const std::string shown = command_output(std::string(PELLIONCTL_PATH) + " -j show 1/0");
    EXPECT_NE(shown.find("\"sqi\": null"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"plca\": null"), std::string::npos) << shown;
}

TEST_F(HostNamespace, RenamesSetTheAliasAndSurviveARestart)
{
    start();
    // Interface 1 of device 0 is grp-2. Its new name must be visible to other programs as the
    // kernel's alias, which is why it is read back through ip and not only through the library.
    ASSERT_EQ(tw_set_interface_name(0, 1, "Right port"), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_device_name(0, "Bench T1 pair"), TW_STATUS_SUCCESS);
    EXPECT_NE(links::ip_link_json("grp-2").find(R"("ifalias":"Right port")"), std::string::npos)
        << links::ip_link_json("grp-2");
    EXPECT_EQ(interface_name(0, 1), "Right port");

    tw_client_shutdown();
    // The configuration still says "Bench pair", so the listing after the restart shows that the
    // renamed device takes precedence over the configured name.
    service_.restart();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    EXPECT_EQ(listing(), (std::vector<std::string>{"Bench T1 pair: grp-1 Right port", "pt-a: pt-a", "pt-b: pt-b"}));
    const std::string shown = command_output(std::string(PELLIONCTL_PATH) + " list");
    EXPECT_NE(shown.find("Right port"), std::string::npos) << shown;
    // An invalid name changes nothing, in the kernel or in the service.
    EXPECT_EQ(tw_set_interface_name(0, 1, ""), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(interface_name(0, 1), "Right port");
}

TEST_F(HostNamespace, VethRefusesModesAndIdentifyAndNothingChanges)
{
    start();
    uint16_t before = 0;
    ASSERT_EQ(tw_get_eth_interface_mode(1, 0, &before), TW_STATUS_SUCCESS);
    // Three snapshots are compared at the end: the mode from the library, the service's state file
    // and the kernel's own view, so a refused call that still left a trace in one of them is
    // caught.
    const std::string state_before = read_file(service_.state_path());
    const std::string kernel_before = command_output("ip -d -j link show dev pt-a");

    const uint16_t fixed_100_leader =
        TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER;
    // The calls run while this array is initialised, in the order written, so all of them are done
    // before the loop compares results. A bit without a name is answered as an invalid argument
    // even though veth would refuse any mode, and 1/1 is unknown because pt-a has only interface
    // 0.
    const struct {
        const char *what;
        Ttw_status got;
        Ttw_status expected;
    } cases[] = {
        {"set modes", tw_set_eth_interface_mode(1, 0, fixed_100_leader), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"set aneg modes",
         tw_set_eth_interface_mode(1, 0, TW_ETH_LINK_MODE_ANEG | TW_ETH_LINK_MODE_1000MBIT | TW_ETH_LINK_MODE_LEADER),
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"set an unnamed bit", tw_set_eth_interface_mode(1, 0, fixed_100_leader | 0x8000), TW_STATUS_INVALID_ARGUMENT},
        {"identify interface", tw_identify_interface(1, 0), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"identify device", tw_identify_device(0), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"unknown interface", tw_set_eth_interface_mode(1, 1, fixed_100_leader), TW_STATUS_UNKNOWN_INTERFACE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    uint16_t after = 0;
    ASSERT_EQ(tw_get_eth_interface_mode(1, 0, &after), TW_STATUS_SUCCESS);
    EXPECT_EQ(after, before);
    EXPECT_EQ(read_file(service_.state_path()), state_before);
    EXPECT_EQ(command_output("ip -d -j link show dev pt-a"), kernel_before);
    // command_output is searched as text, so the shell appends the exit status for the test to
    // find. 1/0 means device 1, interface 0.
    const std::string refused = command_output(std::string(PELLIONCTL_PATH) + " set-modes 1/0 fixed 100 leader; echo exit=$?");
    EXPECT_NE(refused.find("exit=4"), std::string::npos) << refused;
}

// A refusal at the set says why, whether the rule or the port refused.
TEST_F(HostNamespace, VethRefusalsSayWhyInWords)
{
    start();
    const uint16_t fixed_100_leader =
        TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER;
    auto reason = [] {
        char text[1025] = "";
        EXPECT_EQ(tw_get_last_refusal_reason(text, sizeof text), TW_STATUS_SUCCESS);
        return std::string(text);
    };
    const struct {
        const char *what;
        Ttw_status status;
        std::string reason;
        const char *expected;
    } cases[] = {
        {"a port that runs no fixed mode", tw_set_eth_interface_mode(1, 0, fixed_100_leader), reason(),
         "pt-a: the interface does not support those speeds"},
        {"a word the rule refuses", tw_set_eth_interface_mode(1, 0, fixed_100_leader | 0x8000), reason(),
         "bits 0x8000 of the mode word have no meaning"},
        {"a port that cannot blink", tw_identify_interface(1, 0), reason(), "the kernel refused to identify"},
    };
    for (const auto &c : cases) {
        EXPECT_NE(c.status, TW_STATUS_SUCCESS) << c.what;
        EXPECT_NE(c.reason.find(c.expected), std::string::npos) << c.what << ": " << c.reason;
    }
    // The service's log says the same.
    EXPECT_NE(service_.log().find("refused: pt-a: the interface does not support those speeds"), std::string::npos) << service_.log();
}

// Some refusals come with the kernel's own explanation (its extended
// acknowledgement), which the socket hands up with the error. A tap interface
// takes fixed link modes but has no leader/follower setting, and says so.
TEST_F(HostNamespace, KernelRefusalsCarryTheKernelsExplanation)
{
    const std::string made = command_output("ip tuntap add kx-tap mode tap");
    if (links::ip_link_json("kx-tap").find("ifindex") == std::string::npos)
        GTEST_SKIP() << "no tap interface can be made here: " << made;
    HostKernel kernel;
    std::string what;
    ASSERT_EQ(kernel.open(what), 0) << what;
    std::vector<HostLink> all;
    ASSERT_EQ(kernel.dump_links(all), 0);
    const auto tap = std::find_if(all.begin(), all.end(), [](const HostLink &link) { return link.name == "kx-tap"; });
    ASSERT_NE(tap, all.end());

    LinkModesRequest request;
    request.speed = 100;
    request.duplex = DUPLEX_FULL;
    request.leader_config = MASTER_SLAVE_CFG_MASTER_FORCE;
    const NetlinkAck refused = kernel.set_link_modes(tap->index, request);
    EXPECT_EQ(refused.error, EOPNOTSUPP);
    EXPECT_NE(refused.message.find("master/slave"), std::string::npos) << refused.message;
    request.leader_config.reset();
    EXPECT_EQ(kernel.set_link_modes(tap->index, request), NetlinkAck{});
    links::remove("kx-tap");
}

TEST_F(HostNamespace, InterfacesThatComeAndGoShowAtTheNextScan)
{
    start();
    ASSERT_EQ(listing().size(), 3u);
    links::create_veth("pt-c", "pt-d");
    // Gives the running service time to take in the kernel's notification before the scan.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(listing(), (std::vector<std::string>{"Bench pair: grp-1 grp-2", "pt-a: pt-a", "pt-b: pt-b", "pt-c: pt-c",
                                                   "pt-d: pt-d"}));
    // pt-a and its peer pt-b vanish: their old indices answer unknown, nobody else's.
    links::remove("pt-a");
    std::this_thread::sleep_for(50ms);
    uint64_t serial = 0;
    EXPECT_EQ(tw_get_serial_number(1, &serial), TW_STATUS_UNKNOWN_DEVICE);
    EXPECT_EQ(tw_get_serial_number(2, &serial), TW_STATUS_UNKNOWN_DEVICE);
    EXPECT_EQ(interface_name(3, 0), "pt-c");
    EXPECT_EQ(listing(), (std::vector<std::string>{"Bench pair: grp-1 grp-2", "pt-c: pt-c", "pt-d: pt-d"}));
    EXPECT_NE(service_.log().find("vanished"), std::string::npos) << service_.log();
    // An alternative name that matches the list serves an interface too. (The
    // kernel announces a new alternative name only for an interface that is up.)
    links::set_up("other-2", true);
    // The name pt-other matches "pt-*", yet the device is listed under its primary name. other-1
    // stays hidden because it gets no such name.
    command_output("ip link property add dev other-2 altname pt-other");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(listing(), (std::vector<std::string>{"Bench pair: grp-1 grp-2", "other-2: other-2", "pt-c: pt-c",
                                                   "pt-d: pt-d"}));
    links::remove("pt-c");
}

TEST_F(HostNamespace, ServedBesideSimulatedDevicesAfterThem)
{
    // A second service with its own configuration; the fixture's service_ is not started here. The
    // simulated device takes index 0 and moves the others up by one, so pt-b is device 3 below.
    ServiceFixture both(std::string(R"(
[[device]]
name = "Simulated switch"
serial = 1001
firmware_version = "1.0"
firmware_ean = 1
hardware_ean = 2
[[device.interface]]
name = "Port 1"
type = "T1"
)") + kConfig);
    both.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    EXPECT_EQ(listing(), (std::vector<std::string>{"Simulated switch: Port 1", "Bench pair: grp-1 grp-2", "pt-a: pt-a",
                                                   "pt-b: pt-b"}));
    EXPECT_EQ(tw_set_interface_name(3, 0, "B side"), TW_STATUS_SUCCESS);
    EXPECT_EQ(interface_name(3, 0), "B side");
}

TEST_F(HostNamespace, WithoutCapNetAdminWritesAreRefusedAndReadsWork)
{
    // The capability is dropped for good, so only in a child of the test.
    const pid_t child = ::fork();
    // Results recorded by gtest in the child would not reach the parent, so check() prints each
    // failure and counts it, and the exit status carries the verdict.
    if (child == 0) {
        int failures = 0;
        auto check = [&](bool ok, const char *what) {
            if (!ok) {
                std::fprintf(stderr, "without CAP_NET_ADMIN: %s\n", what);
                ++failures;
            }
        };
        // Must come before the service starts: the bounding set limits what a program gains at
        // exec, so this process keeps its own capability but a service executed from it does not
        // get it.
        check(::prctl(PR_CAPBSET_DROP, CAP_NET_ADMIN, 0, 0, 0) == 0, "cannot drop the capability");
        ServiceFixture limited(kConfig);
        limited.start();
        check(tw_client_init() == TW_STATUS_SUCCESS, "init");
        check(listing().size() == 3, "listing");
        check(tw_set_interface_name(1, 0, "Nope") == TW_STATUS_OPERATION_NOT_PERMITTED, "rename interface");
        check(tw_set_device_name(1, "Nope") == TW_STATUS_OPERATION_NOT_PERMITTED, "rename device");
        // With the capability, the same call on veth is answered as unsupported; here the missing
        // permission is reported first. The reason is read straight after, before another refusal
        // can replace it.
        check(tw_identify_interface(1, 0) == TW_STATUS_OPERATION_NOT_PERMITTED, "identify");
        char reason[256] = "";
        check(tw_get_last_refusal_reason(reason, sizeof reason) == TW_STATUS_SUCCESS &&
                  std::string(reason).find("lacks CAP_NET_ADMIN") != std::string::npos,
              "the refusal's reason");
        check(tw_set_eth_interface_mode(1, 0, TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_LEADER) ==
                  TW_STATUS_OPERATION_NOT_PERMITTED,
              "set modes");
        check(interface_name(1, 0) == "pt-a", "name unchanged");
        check(limited.log().find("no CAP_NET_ADMIN") != std::string::npos, "start-up log line");
        tw_client_shutdown();
        // Stopped by hand because _exit runs no destructors.
        limited.stop();
        ::_exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the lines above";
}


// Writes `text` to a /proc file at once, as the kernel wants for id maps.
bool write_proc(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A short write counts as failure: for "0 0 1" the kernel must accept all five bytes in the
    // one call.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

TEST_F(HostNamespace, InAUserNamespaceOfItsOwnTheServiceKnowsWritesWillBeRefused)
{
    // Root of a new user namespace holds every capability there, but the
    // network namespace belongs to the user namespace above: the kernel
    // refuses its writes, and the start-up line must say so.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: the maps belong to the namespace that unshare has just made, and
        // setgroups must be denied before an unprivileged process may write gid_map. "0 0 1" maps
        // one id, 0 inside to 0 outside. Evaluation stops at the first failure, so errno describes
        // that step.
        if (::unshare(CLONE_NEWUSER) != 0 || !write_proc("/proc/self/setgroups", "deny") ||
            !write_proc("/proc/self/uid_map", "0 0 1") || !write_proc("/proc/self/gid_map", "0 0 1")) {
            std::fprintf(stderr, "cannot make a user namespace: %s\n", std::strerror(errno));
            ::_exit(77);
        }
        int failures = 0;
        auto check = [&](bool ok, const char *what) {
            if (!ok) {
                std::fprintf(stderr, "in a user namespace: %s\n", what);
                ++failures;
            }
        };
        // Created after the unshare so that the service inherits the new user namespace while
        // staying in the same network namespace.
        ServiceFixture contained(kConfig);
        contained.start();
        check(tw_client_init() == TW_STATUS_SUCCESS, "init");
        check(listing().size() == 3, "listing");
        check(contained.log().find("CAP_NET_ADMIN held only in a user namespace that does not own the network "
                                   "namespace, read only") != std::string::npos,
              "start-up log line");
        check(contained.log().find("changes reach the kernel") == std::string::npos, "no claim of kernel writes");
        check(tw_set_interface_name(1, 0, "Nope") == TW_STATUS_OPERATION_NOT_PERMITTED, "rename interface");
        check(interface_name(1, 0) == "pt-a", "name unchanged");
        tw_client_shutdown();
        contained.stop();
        ::_exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 77 is kept apart from 0 and 1, so a system that forbids user namespaces leads to a
    // skip and not to a failure. It has to be tested before the check for success.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no user namespace can be made here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the lines above";
}

}  // namespace
