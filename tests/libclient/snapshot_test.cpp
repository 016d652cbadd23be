// tw_take_snapshot against a real service: every read it covers gives exactly
// what the per-item call gives (faults and refusals included), also across
// many reply frames; a write ends it; an older service is served per item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "service_fixture.h"
#include "tidewell/client_api.h"

namespace {

// Every covered read of the bench, as text: status, result and the reason;
// with `past_the_end` also each device's first missing interface, which the
// snapshot does not hold (the service answers it).
std::vector<std::string> read_everything(bool past_the_end = true)
{
    std::vector<std::string> out;
    char text[1100];
    const auto note = [&](const std::string &what, Ttw_status status, const std::string &value) {
        char reason[1025];
        tw_get_last_refusal_reason(reason, sizeof reason);
        out.push_back(what + " -> " + std::to_string(status) + " " + (status == 0 ? value : std::string(reason)));
    };
    uint16_t devices = 0;
    Ttw_status status = tw_scan_for_devices(&devices);
    note("scan", status, std::to_string(devices));
    for (uint16_t d = 0; status == TW_STATUS_SUCCESS && d < devices; ++d) {
        const std::string device = "device " + std::to_string(d);
        note(device + " name", tw_get_device_name(d, text, sizeof text), text);
        note(device + " firmware", tw_get_firmware_version(d, text, sizeof text), text);
        uint64_t value = 0;
        note(device + " serial", tw_get_serial_number(d, &value), std::to_string(value));
        note(device + " firmware EAN", tw_get_firmware_ean(d, &value), std::to_string(value));
        note(device + " hardware EAN", tw_get_hardware_ean(d, &value), std::to_string(value));
        uint16_t interfaces = 0;
        const Ttw_status counted = tw_get_num_interfaces(d, &interfaces);
        note(device + " interfaces", counted, std::to_string(interfaces));
        const uint16_t end = past_the_end ? interfaces + 1 : interfaces;
        for (uint16_t i = 0; counted == TW_STATUS_SUCCESS && i < end; ++i) {
            const std::string interface_ = device + "/" + std::to_string(i);
            note(interface_ + " name", tw_get_interface_name(d, i, text, sizeof text), text);
            Ttw_interface_status record{};
            const Ttw_status read = tw_get_interface_status(d, i, &record);
            std::string bytes(sizeof record, '\0');
            std::memcpy(bytes.data(), &record, sizeof record);
            note(interface_ + " status", read, bytes);
            uint16_t mode = 0;
            note(interface_ + " mode", tw_get_eth_interface_mode(d, i, &mode), std::to_string(mode));
        }
    }
    return out;
}

std::string generated_bench(int devices, int interfaces)
{
    static const char *const types[] = {"T1", "T1S", "T", "CAN", "CAN_FD", "CAN_XL", "LIN"};
    std::string text;
    for (int d = 0; d < devices; ++d) {
        text += "[[device]]\nname = \"Unit " + std::to_string(d) + "\"\nserial = " + std::to_string(7000 + d) +
                "\nfirmware_version = \"1.0\"\nfirmware_ean = 1\nhardware_ean = 2\n";
        for (int i = 0; i < interfaces; ++i)
            text += "[[device.interface]]\nname = \"Port " + std::to_string(i) + "\"\ntype = \"" +
                    types[i % 7] + "\"\n";
    }
    return text;
}

// Refusals of each kind the snapshot must carry item by item.
const char *const faults = R"toml(
[[faults.status]]
operation = "tw_get_firmware_version"
status = "TW_STATUS_OPERATION_FAILED"
device = 1

[[faults.status]]
operation = "tw_get_interface_status"
status = "TW_STATUS_OPERATION_NOT_SUPPORTED_BY_DEVICE"
device = 0
interface = 2

[[faults.status]]
operation = "tw_get_num_interfaces"
status = "TW_STATUS_OPERATION_FAILED"
device = 2
)toml";

TEST(Snapshot, EveryReadIsWhatTheCallGives)
{
    struct Case {
        const char *name;
        std::string config;
    };
    const Case cases[] = {
        {"three devices with faults", generated_bench(3, 5) + faults},
        {"64 x 16, many reply frames", generated_bench(64, 16)},
    };
    for (const Case &c : cases) {
        ServiceFixture service(c.config);
        service.start();
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
        const std::vector<std::string> per_item = read_everything();
        ASSERT_EQ(tw_take_snapshot(), TW_STATUS_SUCCESS) << c.name << "\n" << service.log();
        EXPECT_EQ(read_everything(), per_item) << c.name;
        // Held, the covered reads need no service at all; the others do.
        const std::vector<std::string> covered = read_everything(false);
        service.kill();
        EXPECT_EQ(read_everything(false), covered) << c.name;
        Ttw_can_bus_state state{};
        state.struct_size = sizeof state;
        EXPECT_NE(tw_get_can_bus_state(0, 3, &state), TW_STATUS_SUCCESS) << c.name;
        tw_client_shutdown();
    }
}

TEST(Snapshot, AWriteOrADropEndsIt)
{
    ServiceFixture service(generated_bench(2, 2));
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    char name[64];
    ASSERT_EQ(tw_take_snapshot(), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_device_name(0, "Renamed"), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_get_device_name(0, name, sizeof name), TW_STATUS_SUCCESS);
    EXPECT_STREQ(name, "Renamed");

    ASSERT_EQ(tw_take_snapshot(), TW_STATUS_SUCCESS);
    tw_drop_snapshot();
    service.kill();
    EXPECT_NE(tw_get_device_name(0, name, sizeof name), TW_STATUS_SUCCESS) << "answered from a dropped snapshot";
    tw_client_shutdown();
    EXPECT_EQ(tw_take_snapshot(), TW_STATUS_INVALID_USAGE);
}

} // namespace
