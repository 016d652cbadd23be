// The host backend under an unlucky or hostile bench, in a private network
// namespace: writes reach only the interface that is listed, found again by
// identity at the moment of the write; the kernel never runs ahead of the
// state file; kernel names leave clean; configuration mistakes are named.
// Taps stand in for T1 and T1S PHYs (a tap keeps the link settings it is given).
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <linux/ethtool.h>

#include <net/if.h>

#include "devices/host/host_backend.h"
#include "devices/host/host_kernel.h"
#include "devices/host/link_mode_mapping.h"
#include "tidewell/mode_word_rule.h"
#include "devices/host/kernel_constants.h"
#include "namespace_links.h"
#include "server/group_commit.h"
#include "service_fixture.h"
#include "state/persisted_state.h"
#include "state/state_store.h"
#include "state/state_writer.h"
#include "tidewell/client_api.h"
#include "tidewell/utf8.h"
#include "test_files.h"

namespace links = namespace_links;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The kernel's alias of `name` (plain text only); empty when it has none.
std::string alias_of(const std::string &name)
{
    const std::string shown = links::ip_link_json(name);
    const std::string key = "\"ifalias\":\"";
    const size_t at = shown.find(key);
    if (at == std::string::npos)
        return "";
    return shown.substr(at + key.size(), shown.find('"', at + key.size()) - at - key.size());
}

void remove_if_present(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (links::ip_link_json(name).find("ifindex") != std::string::npos)
            links::remove(name);
}

std::string interface_name(uint16_t device, uint16_t interface_)
{
    char name[64] = {};
    const Ttw_status status = tw_get_interface_name(device, interface_, name, sizeof name);
    return status == TW_STATUS_SUCCESS ? name : "(status " + std::to_string(status) + ")";
}

uint16_t scan()
{
    uint16_t count = 0;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    return count;
}

template <typename Condition>
bool eventually(Condition condition)
{
    for (int tries = 0; tries < 200; ++tries) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class HostIntegrity : public testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = links::enter(); !why.empty())
            GTEST_SKIP() << why;
    }
    void TearDown() override { tw_client_shutdown(); }
};

// ---- a failed or overtaken state write never reaches another interface ----

constexpr uint32_t kReusedIndex = 4242;
std::atomic<bool> swap_during_flush{false};
std::atomic<bool> flush_fails{false};

// The state file's folder flush, where the test replaces the listed interface
// by an unlisted one with the same index while the write runs.
int flush_replacing_interface(int fd)
{
    if (swap_during_flush.exchange(false)) {
        links::remove("hf0");
        links::create_veth("secret0", "secret1", kReusedIndex);
    }
    if (flush_fails) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

TEST_F(HostIntegrity, AWriteOvertakenByIndexReuseTouchesNothingUnlisted)
{
    const struct {
        const char *name;
        bool flush_fails;
        Ttw_status expected;
        const char *reason;  // what the client is told, in part
    } cases[] = {
        {"the state file write fails", true, TW_STATUS_OPERATION_FAILED, "could not be stored"},
        {"the state file is written, the interface is gone", false, TW_STATUS_UNKNOWN_INTERFACE,
         "the interface is gone or no longer the one listed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        remove_if_present({"hf0", "secret0"});
        links::create_veth("hf0", "hp0", kReusedIndex);
        char pattern[] = "/tmp/pellion-integrity-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        const fs::path folder(pattern);
        StateStore store((folder / "state.toml").string());
        std::string error;
        ASSERT_TRUE(store.load(error)) << error;
        HostBackend host(HostSelection{{"hf0"}, {}}, store.state(), {});
        ASSERT_TRUE(host.start(error)) << error;
        StateWriter writer(store.path(), flush_replacing_interface);
        GroupCommit commits({&host}, store, writer);
        auto rename = [&](const std::string &name) -> Outcome {
            uint16_t count = 0;
            EXPECT_EQ(host.scan_for_devices(count), TW_STATUS_SUCCESS);
            AppliedChange applied;
            if (Outcome outcome = host.set_interface_name(0, 0, name, applied); outcome.failed())
                return outcome;
            commits.submit(std::move(applied), 1);
            while (commits.busy())
                for (const GroupCommit::Answer &answer : commits.finish_write())
                    if (answer.waiter == 1 && !commits.busy())
                        return answer.outcome;
            return TW_STATUS_UNSPECIFIED_ERROR;
        };
        flush_fails = false;
        ASSERT_EQ(rename("orig-hf0").status, TW_STATUS_SUCCESS);
        ASSERT_EQ(alias_of("hf0"), "orig-hf0");

        flush_fails = c.flush_fails;
        swap_during_flush = true;
        const Outcome refused = rename("new-hf0");
        EXPECT_EQ(refused.status, c.expected);
        EXPECT_NE(refused.reason.find(c.reason), std::string::npos) << refused.reason;
        flush_fails = false;
        ASSERT_NE(links::ip_link_json("secret0").find(std::to_string(kReusedIndex)), std::string::npos);
        EXPECT_EQ(alias_of("secret0"), "");
        // The file holds what was served before: the new name never stays.
        EXPECT_EQ(read_file(store.path()).find("new-hf0"), std::string::npos) << read_file(store.path());
        fs::remove_all(folder);
    }
    remove_if_present({"hf0", "secret0"});
}

// ---- a client's interface indices hold for the listing it scanned ----

TEST_F(HostIntegrity, AGroupThatGainsAMemberRefusesOldInterfaceIndices)
{
    remove_if_present({"hg1", "hg2", "hg3"});
    links::create_veth("hg1", "hx1");
    links::create_veth("hg3", "hx3");
    ServiceFixture service(R"(
[[host.group]]
name = "Group"
interfaces = ["hg*"]
)");
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(scan(), 1);
    ASSERT_EQ(interface_name(0, 1), "hg3");

    links::create_veth("hg2", "hx2");
    std::this_thread::sleep_for(50ms);
    // Meant for hg3, now interface 1 would be hg2: refused, nothing renamed.
    EXPECT_EQ(tw_set_interface_name(0, 1, "meant for hg3"), TW_STATUS_UNKNOWN_INTERFACE);
    EXPECT_EQ(alias_of("hg2"), "");
    EXPECT_EQ(alias_of("hg3"), "");
    // Device calls still work; a new scan makes the new indices valid.
    uint64_t serial = 0;
    EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
    ASSERT_EQ(scan(), 1);
    EXPECT_EQ(interface_name(0, 1), "hg2");
    EXPECT_EQ(tw_set_interface_name(0, 2, "Third"), TW_STATUS_SUCCESS);
    EXPECT_EQ(alias_of("hg3"), "Third");
    remove_if_present({"hg1", "hg2", "hg3"});
}

TEST_F(HostIntegrity, AnAlternativeNameRemovedFromADownInterfaceEndsItsListing)
{
    remove_if_present({"alt-a"});
    links::create_veth("alt-a", "alt-b");
    ServiceFixture service("[host]\ninterfaces = [\"pt-*\"]\n");
    // The kernel announces an alternative name only while the interface is up.
    links::set_up("alt-a", true);
    command_output("ip link property add dev alt-a altname pt-listed");
    links::set_up("alt-a", false);
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(scan(), 1);
    ASSERT_EQ(interface_name(0, 0), "alt-a");

    // Removed while down: no notification; the write looks again.
    command_output("ip link property del dev alt-a altname pt-listed");
    EXPECT_EQ(tw_set_interface_name(0, 0, "Not listed"), TW_STATUS_UNKNOWN_INTERFACE);
    EXPECT_EQ(alias_of("alt-a"), "");
    EXPECT_EQ(scan(), 0);
    remove_if_present({"alt-a"});
}

// ---- the kernel never runs ahead of the state file ----

// The name the state file holds for interface 0 of its one device; empty when none.
std::string remembered_name(const std::string &state_path)
{
    std::string problem;
    const auto state = parse_state(read_file(state_path), problem);
    if (!state || state->empty())
        return "";
    const auto &interfaces = state->begin()->second.interfaces;
    const auto entry = interfaces.find(0);
    return entry != interfaces.end() && entry->second.name ? *entry->second.name : "";
}

TEST_F(HostIntegrity, KilledDuringRenamesTheKernelAndTheStateFileAgree)
{
    remove_if_present({"kl0"});
    links::create_veth("kl0", "kp0");
    ServiceFixture service("[host]\ninterfaces = [\"kl0\"]\n");
    service.start();
    std::vector<std::string> acknowledged;
    std::vector<std::string> refused;
    for (int round = 0; round < 25; ++round) {
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
        ASSERT_EQ(scan(), 1);
        // Two rounds in three wait for the first answers before the kill, so
        // that renames are acknowledged however slow the machine is; the
        // third kills during the first rename.
        const int answers_before_kill = round % 3;
        std::atomic<int> answered{0};
        std::atomic<bool> renaming{true};
        std::atomic<bool> renames_over{false};
        std::thread killer([&] {
            while (answered < answers_before_kill && !renames_over)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::microseconds(1000 + 7919 * round % 30000));
            service.kill();
            renaming = false;
        });
        for (int n = 0; renaming; ++n) {
            const std::string name = "r" + std::to_string(round) + "-" + std::to_string(n);
            const Ttw_status status = tw_set_interface_name(0, 0, name.c_str());
            ++answered;
            if (status == TW_STATUS_SUCCESS)
                acknowledged.push_back(name);
            else if (status < TW_STATUS_TIMED_OUT || status >= TW_STATUS_NOT_IMPLEMENTED)
                refused.push_back(name);  // the service answered: not a lost connection
            if (status != TW_STATUS_SUCCESS)
                break;
        }
        renames_over = true;
        killer.join();
        tw_client_shutdown();
        service.restart();
        // After the restart the kernel holds what the file holds, and is served.
        const std::string kept = remembered_name(service.state_path());
        EXPECT_EQ(alias_of("kl0"), kept) << "round " << round << "\n" << read_file(service.state_path());
        if (!acknowledged.empty() && acknowledged.back().rfind("r" + std::to_string(round) + "-", 0) == 0) {
            // The last acknowledged rename, or the one after it (never answered), stays.
            EXPECT_TRUE(kept == acknowledged.back() || kept.rfind("r" + std::to_string(round) + "-", 0) == 0) << kept;
        }
        for (const std::string &name : refused)
            EXPECT_NE(kept, name);
    }
    EXPECT_FALSE(acknowledged.empty());
    remove_if_present({"kl0"});
}

// The word the state file holds for interface 0 of its one device; 0 when none.
uint16_t remembered_word(const std::string &state_path)
{
    std::string problem;
    const auto state = parse_state(read_file(state_path), problem);
    if (!state || state->empty())
        return 0;
    const auto &interfaces = state->begin()->second.interfaces;
    const auto entry = interfaces.find(0);
    return entry != interfaces.end() && entry->second.mode ? *entry->second.mode : 0;
}

// Whether the kernel's link settings of `name` are what `word` asks of a BASE-T port.
bool kernel_runs(const std::string &name, uint16_t word)
{
    HostKernel kernel;
    std::string what;
    if (kernel.open(what) != 0)
        return false;
    const unsigned index = ::if_nametoindex(name.c_str());
    LinkModesInfo now;
    LinkModesRequest request;
    return index != 0 && kernel.link_modes(index, now) == 0 &&
           request_for_word(TW_INTERFACE_T, word, now, request) == TW_STATUS_SUCCESS && request_taken(request, now);
}

TEST_F(HostIntegrity, KilledDuringLinkModeWritesTheKernelAndTheStateFileAgree)
{
    remove_if_present({"km0"});
    try {
        links::create_tap("km0");
    } catch (const std::runtime_error &error) {
        GTEST_SKIP() << "tap interfaces cannot be made here: " << error.what();
    }
    // BASE-T modes: a tap has no leader/follower setting, which a T1 port
    // needs before it takes a role (the service refuses it there).
    links::set_link_settings("km0", {{ETHTOOL_LINK_MODE_10baseT_Full_BIT, ETHTOOL_LINK_MODE_100baseT_Full_BIT},
                                     {ETHTOOL_LINK_MODE_10baseT_Full_BIT, ETHTOOL_LINK_MODE_100baseT_Full_BIT},
                                     false,
                                     100,
                                     DUPLEX_FULL});
    // Two words a tap takes, written in turn so that every write changes something.
    const uint16_t words[] = {TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER,
                              TW_ETH_LINK_MODE_10MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER};
    ServiceFixture service("[host]\ninterfaces = [\"km0\"]\n");
    service.start();
    int acknowledged = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
        ASSERT_EQ(scan(), 1);
        std::atomic<bool> writing{true};
        std::thread killer([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(500 + 7919 * round % 20000));
            service.kill();
            writing = false;
        });
        uint16_t last_acknowledged = 0;
        for (int n = 0; writing; ++n) {
            const uint16_t word = words[n % 2];
            const Ttw_status status = tw_set_eth_interface_mode(0, 0, word);
            if (status != TW_STATUS_SUCCESS) {
                EXPECT_GE(status, TW_STATUS_TIMED_OUT) << "refused, not cut off: " << status;
                break;
            }
            last_acknowledged = word;
            ++acknowledged;
        }
        killer.join();
        tw_client_shutdown();
        service.restart();
        // After the restart the kernel runs what the file holds, and that is served.
        const uint16_t kept = remembered_word(service.state_path());
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
        ASSERT_EQ(scan(), 1);
        uint16_t served = 0;
        ASSERT_EQ(tw_get_eth_interface_mode(0, 0, &served), TW_STATUS_SUCCESS);
        tw_client_shutdown();
        if (kept == 0)
            continue;  // nothing written yet: the kernel's own settings are served
        EXPECT_TRUE(kernel_runs("km0", kept)) << hex_word(kept) << "\n" << service.log();
        EXPECT_EQ(served, kept) << hex_word(served) << " served, " << hex_word(kept) << " in the file";
        if (last_acknowledged)
            EXPECT_TRUE(kept == words[0] || kept == words[1]);
    }
    EXPECT_GT(acknowledged, 0);
    remove_if_present({"km0"});
}

// A stored word the rules refuse, or one the port cannot run, is never
// served: it is logged and dropped from the state file at start.
TEST_F(HostIntegrity, StoredWordsTheRulesOrThePortRefuseAreLoggedAndDropped)
{
    remove_if_present({"sd0"});
    try {
        links::create_tap("sd0");
    } catch (const std::runtime_error &error) {
        GTEST_SKIP() << "tap interfaces cannot be made here: " << error.what();
    }
    links::set_link_settings("sd0", {{ETHTOOL_LINK_MODE_100baseT1_Full_BIT},
                                     {ETHTOOL_LINK_MODE_100baseT1_Full_BIT},
                                     false,
                                     100,
                                     DUPLEX_FULL});
    ServiceFixture service("[host]\ninterfaces = [\"sd0\"]\n");
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(scan(), 1);
    uint64_t serial = 0;
    ASSERT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
    uint16_t before = 0;
    ASSERT_EQ(tw_get_eth_interface_mode(0, 0, &before), TW_STATUS_SUCCESS);
    tw_client_shutdown();
    ASSERT_EQ(service.stop(), 0);
    const struct {
        const char *name;
        uint16_t word;
        const char *logged;
    } cases[] = {
        {"every bit set", 0xFFFF, "are refused by the rules"},
        {"fixed 1000 on a 100BASE-T1 port",
         TW_ETH_LINK_MODE_1000MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER,
         "are not supported by the interface"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(service.state_path(), std::ios::trunc)
            << format_state({{serial, DeviceState{std::string("Kept"), {{0, InterfaceState{{}, c.word, {}, {}}}}}}});
        service.restart();
        const std::string log = service.log();
        const size_t line = log.find("the stored link modes " + hex_word(c.word) + " " + c.logged);
        ASSERT_NE(line, std::string::npos) << log;
        EXPECT_NE(log.substr(line, log.find('\n', line) - line).find("; dropped from the state file"),
                  std::string::npos)
            << log;
        EXPECT_EQ(remembered_word(service.state_path()), 0) << read_file(service.state_path());
        EXPECT_NE(read_file(service.state_path()).find("Kept"), std::string::npos) << "the name stays";
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
        ASSERT_EQ(scan(), 1);
        uint16_t served = 0;
        ASSERT_EQ(tw_get_eth_interface_mode(0, 0, &served), TW_STATUS_SUCCESS);
        EXPECT_EQ(served, before);
        tw_client_shutdown();
        ASSERT_EQ(service.stop(), 0);
    }
    remove_if_present({"sd0"});
}

// ---- link churn elsewhere costs nothing ----

TEST_F(HostIntegrity, AnUnlistedInterfaceFlappingNeverStallsAScan)
{
    constexpr int kListed = 256;
    remove_if_present({"flap0"});
    for (int i = 0; i < kListed; ++i) {
        const std::string name = "ch-" + std::to_string(i);
        remove_if_present({name.c_str()});
        links::create_veth(name, "cz-" + std::to_string(i));
    }
    links::create_veth("flap0", "flap1");
    ServiceFixture service("[host]\ninterfaces = [\"ch-*\"]\n");
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    // Every device's name and status, as a window's first look asks them.
    auto look = [&] {
        uint16_t count = 0;
        EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
        EXPECT_EQ(count, kListed);
        int failures = 0;
        for (uint16_t d = 0; d < count; ++d) {
            Ttw_interface_status status{};
            failures += interface_name(d, 0).rfind("ch-", 0) != 0;
            failures += tw_get_interface_status(d, 0, &status) != TW_STATUS_SUCCESS;
        }
        return failures;
    };
    const auto quiet_start = std::chrono::steady_clock::now();
    EXPECT_EQ(look(), 0);
    const auto quiet = std::chrono::steady_clock::now() - quiet_start;

    std::atomic<bool> flapping{true};
    // Up to a thousand changes a second: ten times a flapping cable's worst,
    // and a rate the service must keep up with under the sanitizers too.
    std::thread flapper([&] {
        for (bool up = true; flapping; up = !up) {
            links::set_up("flap0", up);
            std::this_thread::sleep_for(1ms);
        }
    });
    const auto churn_start = std::chrono::steady_clock::now();
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(look(), 0) << "round " << round;
    const auto churn = (std::chrono::steady_clock::now() - churn_start) / 3;
    flapping = false;
    flapper.join();
    // Reported, not judged: the bench holds the time targets.
    RecordProperty("quiet_look_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count()));
    RecordProperty("churn_look_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(churn).count()));
    for (int i = 0; i < kListed; ++i)
        links::remove("ch-" + std::to_string(i));
    links::remove("flap0");
}

// ---- names from the kernel leave clean ----

bool clean(const std::string &text)
{
    if (!is_valid_utf8(text))
        return false;
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = next_utf8(text, i);
        if (step.code_point < 0x20 || (step.code_point >= 0x7F && step.code_point <= 0x9F))
            return false;
        i += step.length;
    }
    return true;
}

TEST_F(HostIntegrity, HostileKernelNamesLeaveAsPrintableUtf8)
{
    const std::string hostile = "hn\x1b[31m\xff\xfe";
    remove_if_present({hostile.c_str(), "hn-plain"});
    links::create_veth(hostile, "hn-plain");
    command_output("ip link set dev hn-plain alias \"$(printf '\\033]0;owned\\007ok')\"");
    ServiceFixture service("[host]\ninterfaces = [\"hn*\"]\n");
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(scan(), 2);
    for (uint16_t device = 0; device < 2; ++device) {
        char name[64] = {};
        ASSERT_EQ(tw_get_device_name(device, name, sizeof name), TW_STATUS_SUCCESS);
        EXPECT_TRUE(clean(name)) << name;
        const std::string interface_ = interface_name(device, 0);
        EXPECT_TRUE(clean(interface_)) << interface_;
    }
    EXPECT_EQ(interface_name(1, 0), "\xEF\xBF\xBD]0;owned\xEF\xBF\xBDok");
    const std::string listed = command_output(std::string(PELLIONCTL_PATH) + " list");
    EXPECT_EQ(listed.find('\x1b'), std::string::npos) << listed;
    EXPECT_EQ(listed.find('\x07'), std::string::npos) << listed;
    EXPECT_TRUE(is_valid_utf8(listed)) << listed;
    remove_if_present({"hn-plain"});
}

// ---- link modes checked against the port ----

TEST_F(HostIntegrity, FixedWordsThePortDoesNotSupportAreRefusedBeforeTheKernel)
{
    remove_if_present({"t1-100", "t1s-p2mp"});
    try {
        links::create_tap("t1-100");
    } catch (const std::runtime_error &error) {
        GTEST_SKIP() << "tap interfaces cannot be made here: " << error.what();
    }
    links::create_tap("t1s-p2mp");
    links::set_link_settings("t1-100", {{ETHTOOL_LINK_MODE_100baseT1_Full_BIT},
                                        {ETHTOOL_LINK_MODE_100baseT1_Full_BIT},
                                        false,
                                        100,
                                        DUPLEX_FULL});
    links::set_link_settings("t1s-p2mp", {{kernel::kLinkMode10baseT1SP2mpHalf}, {}, false, 10, DUPLEX_HALF});
    ServiceFixture service("[host]\ninterfaces = [\"t1-100\", \"t1s-p2mp\"]\n");
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(scan(), 2);
    Ttw_interface_status status{};
    ASSERT_EQ(tw_get_interface_status(0, 0, &status), TW_STATUS_SUCCESS);
    ASSERT_EQ(status.type_, TW_INTERFACE_T1);
    ASSERT_EQ(tw_get_interface_status(1, 0, &status), TW_STATUS_SUCCESS);
    ASSERT_EQ(status.type_, TW_INTERFACE_T1S);
    const std::string t1_before = command_output("ip -d -j link show dev t1-100");
    const std::string state_before = read_file(service.state_path());

    const struct {
        const char *name;
        uint16_t device;
        uint16_t word;
        Ttw_status expected;
    } cases[] = {
        {"fixed 1000 on a 100BASE-T1 port", 0,
         TW_ETH_LINK_MODE_1000MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER,
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"fixed 10 full on a half-duplex 10BASE-T1S port", 1,
         TW_ETH_LINK_MODE_10MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER,
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"fixed 10 half on it is taken", 1,
         TW_ETH_LINK_MODE_10MBIT | TW_ETH_LINK_MODE_DUPLEX_HALF | TW_ETH_LINK_MODE_LEADER, TW_STATUS_SUCCESS},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tw_set_eth_interface_mode(c.device, 0, c.word), c.expected) << c.name;
    EXPECT_EQ(command_output("ip -d -j link show dev t1-100"), t1_before);

    // A tap has no PHY: a kernel with PLCA says the port has none, and a set
    // is refused with that reason before anything is stored.
    Ttw_plca_settings plca{};
    plca.struct_size = sizeof plca;
    char reason[128] = {};
    ASSERT_EQ(tw_get_plca_settings(1, 0, &plca), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
    tw_get_last_refusal_reason(reason, sizeof reason);
    const std::string got(reason);
    EXPECT_TRUE(got == "this PHY has no PLCA" || got == "PLCA needs kernel 6.3 or later") << got;
    const std::string state_with_mode = read_file(service.state_path());
    plca.enabled = 1;
    plca.node_id = 1;
    plca.node_count = 8;
    EXPECT_EQ(tw_set_plca_settings(1, 0, &plca), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
    tw_get_last_refusal_reason(reason, sizeof reason);
    EXPECT_EQ(std::string(reason), got);
    EXPECT_EQ(read_file(service.state_path()), state_with_mode);
    remove_if_present({"t1-100", "t1s-p2mp"});
}

// ---- configuration that speaks ----

TEST_F(HostIntegrity, TheExampleConfigurationServesItsGroup)
{
    remove_if_present({"sw-1", "sw-3"});
    links::create_veth("sw-1", "sw-2");
    links::create_veth("sw-3", "nx-3");
    ServiceFixture service(read_file(HOST_EXAMPLE_PATH));
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(scan(), 1);
    char name[64] = {};
    ASSERT_EQ(tw_get_device_name(0, name, sizeof name), TW_STATUS_SUCCESS);
    EXPECT_EQ(std::string(name), "Bench switch");
    uint16_t count = 0;
    ASSERT_EQ(tw_get_num_interfaces(0, &count), TW_STATUS_SUCCESS);
    EXPECT_EQ(count, 3);
    const std::string log = service.log();
    // The example's other patterns match nothing here: each is named once.
    for (const char *pattern : {"\"t1-*\" matches no interface", "\"eth1\" matches no interface",
                                "\"can0\" matches no interface", "serving 1 devices (1 of the host)"})
        EXPECT_NE(log.find(pattern), std::string::npos) << pattern << " in\n" << log;
    remove_if_present({"sw-1", "sw-3"});
}

TEST_F(HostIntegrity, AReloadNeverServesTwoDevicesWithOneSerial)
{
    remove_if_present({"rl-a"});
    links::create_veth("rl-a", "rl-peer");
    const std::string host = "[host]\ninterfaces = [\"rl-a\"]\n";
    ServiceFixture service(host);
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(scan(), 1);
    uint64_t serial = 0;
    ASSERT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);

    // A configured device takes the host device's serial number: the host
    // device is left out, as it would be at start.
    std::ofstream(service.config_path(), std::ios::trunc)
        << "[[device]]\nname = \"Clash\"\nserial = " << serial
        << "\nfirmware_version = \"1.0\"\nfirmware_ean = 1\nhardware_ean = 2\n"
           "[[device.interface]]\nname = \"P\"\ntype = \"T1\"\n"
        << host;
    ASSERT_EQ(::kill(service.pid(), SIGHUP), 0);
    ASSERT_TRUE(eventually([&] { return service.log().find("is taken") != std::string::npos; })) << service.log();
    ASSERT_EQ(scan(), 1);
    char name[64] = {};
    ASSERT_EQ(tw_get_device_name(0, name, sizeof name), TW_STATUS_SUCCESS);
    EXPECT_EQ(std::string(name), "Clash");

    // A changed [host] takes effect at the next start, and the log says so.
    std::ofstream(service.config_path(), std::ios::trunc) << "[host]\ninterfaces = [\"rl-*\"]\n";
    ASSERT_EQ(::kill(service.pid(), SIGHUP), 0);
    EXPECT_TRUE(eventually([&] { return service.log().find("restart the service") != std::string::npos; }))
        << service.log();
    remove_if_present({"rl-a"});
}

}  // namespace
