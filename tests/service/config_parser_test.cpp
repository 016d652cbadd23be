#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/config_parser.h"
#include "config/demo_config.h"
#include "tidewell/mode_word_rule.h"

namespace {

const char *kOneDevice = R"([[device]]
name = "Bench"
serial = 7
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021
)";

} // namespace

TEST(ConfigParser, DemoSetMeetsItsPromises)
{
    const ConfigResult config = parse_config(demo_config_text(), "demo set");
    ASSERT_TRUE(config.ok()) << config.error;
    ASSERT_GE(config.devices.size(), 3u);
    std::set<Ttw_interface_type> types;
    bool several_t1 = false, t1_then_only_can_and_lin = false, cabled = false;
    for (const SimDevice &device : config.devices) {
        ASSERT_FALSE(device.interfaces.empty());
        EXPECT_EQ(device.interfaces[0].type, TW_INTERFACE_T1) << device.name;
        int t1_count = 0;
        bool rest_is_can_or_lin = device.interfaces.size() > 1;
        for (size_t i = 0; i < device.interfaces.size(); ++i) {
            const SimInterface &port = device.interfaces[i];
            types.insert(port.type);
            t1_count += port.type == TW_INTERFACE_T1;
            cabled |= port.cable.has_value();
            if (i > 0 && port.type < TW_INTERFACE_CAN)
                rest_is_can_or_lin = false;
        }
        several_t1 |= t1_count > 1;
        t1_then_only_can_and_lin |= rest_is_can_or_lin;
    }
    EXPECT_EQ(types.size(), 7u);
    // One 100BASE-T1 port without auto-negotiation, as most such PHYs are.
    bool one_without_aneg = false;
    for (const SimDevice &device : config.devices)
        for (const SimInterface &port : device.interfaces)
            one_without_aneg |= port.type == TW_INTERFACE_T1 && !port.autonegotiation;
    EXPECT_TRUE(one_without_aneg);
    EXPECT_TRUE(several_t1);
    EXPECT_TRUE(t1_then_only_can_and_lin);
    EXPECT_TRUE(cabled);
}

TEST(ConfigParser, ReadsDevicesInterfacesAndCables)
{
    const std::string text = std::string(kOneDevice) + R"(
  [[device.interface]]
  name = "P1"
  type = "T1"
  mode = 0x0282
  [[device.interface]]
  name = "P2"
  type = "T"
  [[device.interface]]
  name = "Bus"
  type = "CAN_XL"
  [[device.interface]]
  name = "P3"
  type = "T1"
  autonegotiation = false
[[cable]]
a = { serial = 7, interface = 0 }
b = { serial = 7, interface = 1 }
)";
    const ConfigResult config = parse_config(text, "bench.toml");
    ASSERT_TRUE(config.ok()) << config.error;
    ASSERT_EQ(config.devices.size(), 1u);
    const SimDevice &device = config.devices[0];
    EXPECT_EQ(device.name, "Bench");
    EXPECT_EQ(device.serial, 7u);
    EXPECT_EQ(device.firmware_ean, 4260123450014u);
    ASSERT_EQ(device.interfaces.size(), 4u);
    EXPECT_TRUE(device.interfaces[0].autonegotiation);
    EXPECT_FALSE(device.interfaces[3].autonegotiation);
    EXPECT_EQ(device.interfaces[3].configured_mode, TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL |
                                                        TW_ETH_LINK_MODE_FOLLOWER)
        << "without auto-negotiation a port starts fixed";
    EXPECT_EQ(device.interfaces[0].configured_mode, 0x0282);
    EXPECT_EQ(device.interfaces[1].configured_mode, default_mode_word(TW_INTERFACE_T));
    EXPECT_EQ(device.interfaces[2].type, TW_INTERFACE_CAN_XL);
    EXPECT_EQ(device.interfaces[2].configured_mode, 0);
    EXPECT_EQ(device.interfaces[0].cable, (InterfaceRef{0, 1}));
    EXPECT_EQ(device.interfaces[1].cable, (InterfaceRef{0, 0}));
    EXPECT_TRUE(parse_config("", "empty.toml").ok()) << "no devices is a valid configuration";
}

TEST(ConfigParser, ErrorsNameFileLineAndProblem)
{
    const std::string device = kOneDevice;  // lines 1 to 6
    struct Case {
        const char *what;
        std::string text;
        std::string expected;  // the start of the message
    };
    const Case cases[] = {
        {"TOML syntax", "[[device]]\nname = \"x\nserial = 1\n", "bench.toml:2: "},
        {"unknown top-level key", "colour = 1\n", "bench.toml:1: unknown key \"colour\""},
        {"missing serial", "[[device]]\nname = \"x\"\n", "bench.toml:1: a device lacks the key \"serial\""},
        {"negative serial", device + "[[device]]\nname=\"y\"\nserial = -1\n", "bench.toml:9: \"serial\" is out of range"},
        {"duplicate serial",
         device + "[[device]]\nname=\"y\"\nserial=7\nfirmware_version=\"1\"\nfirmware_ean=1\nhardware_ean=2\n",
         "bench.toml:7: the serial number 7 is used twice"},
        {"name too long", device + "[[device.interface]]\nname = \"" + std::string(64, 'x') + "\"\ntype = \"T1\"\n",
         "bench.toml:8: \"name\" is longer than 63 bytes"},
        {"unknown interface type", device + "[[device.interface]]\nname = \"p\"\ntype = \"CANFD\"\n",
         "bench.toml:9: interface type \"CANFD\" is not one of"},
        {"mode on CAN", device + "[[device.interface]]\nname = \"p\"\ntype = \"CAN\"\nmode = 2\n",
         "bench.toml:10: mode word 0x0002 is not valid for a CAN interface"},
        {"cable to nowhere",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\n[[cable]]\na = { serial = 7, interface = 0 }\n"
                  "b = { serial = 8, interface = 0 }\n",
         "bench.toml:12: no device has the serial number 8"},
        {"cable to itself",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\n[[cable]]\na = { serial = 7, interface = 0 }\n"
                  "b = { serial = 7, interface = 0 }\n",
         "bench.toml:10: a cable cannot connect an interface to itself"},
        {"table header that is no key (once an abort in the TOML parser)", "\n[[`able]]\n",
         "bench.toml:2: "},
        {"device as a plain table", "[device]\nname = \"x\"\n", "bench.toml:1: \"device\" must be an array of tables"},
        {"interfaces as a plain value", device + "interface = 5\n",
         "bench.toml:7: \"interface\" must be an array of tables ([[device.interface]])"},
        {"can settings on Ethernet", device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\ncan = { bitrate = 1 }\n",
         "bench.toml:10: a T1 interface has no CAN settings"},
        {"can settings without bit rate",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"CAN\"\ncan = { sample_point = 0.8 }\n",
         "bench.toml:10: the CAN settings lacks the key \"bitrate\""},
        {"data phase on classic CAN",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"CAN\"\ncan = { bitrate = 500000, data_bitrate = 2000000 }\n",
         "bench.toml:10: CAN settings not valid for a CAN interface: classic CAN has no data phase"},
        {"sample point as a percentage",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"CAN\"\ncan = { bitrate = 500000, sample_point = 87.5 }\n",
         "bench.toml:10: \"sample_point\" must be a fraction between 0 and 1"},
        {"Ethernet interface on a CAN bus",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\n[[can_bus]]\nname = \"b\"\n"
                  "members = [{ serial = 7, interface = 0 }]\n",
         "bench.toml:12: interface 0 of device 7 is not CAN and cannot be on a CAN bus"},
        {"interface on two CAN buses",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"CAN\"\n[[can_bus]]\nname = \"b\"\n"
                  "members = [{ serial = 7, interface = 0 }]\n[[can_bus]]\nname = \"c\"\n"
                  "members = [{ serial = 7, interface = 0 }]\n",
         "bench.toml:15: interface 0 of device 7 is on the CAN bus \"b\" already"},
        {"auto-negotiation word on a port without it",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\nautonegotiation = false\nmode = 0x0786\n",
         "bench.toml:11: mode word 0x0786 is not valid here: this 100BASE-T1 port has no auto-negotiation: choose one "
         "role, e.g. fixed 100 leader"},
        {"autonegotiation on CAN", device + "[[device.interface]]\nname = \"p\"\ntype = \"CAN\"\nautonegotiation = false\n",
         "bench.toml:10: \"autonegotiation\" is for Ethernet interfaces, not CAN"},
        {"autonegotiation as a word", device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\nautonegotiation = \"no\"\n",
         "bench.toml:10: \"autonegotiation\" must be true or false"},
        {"SQI above 7", device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\nsqi = 8\n",
         "bench.toml:10: \"sqi\" is out of range"},
        {"SQI on CAN", device + "[[device.interface]]\nname = \"p\"\ntype = \"CAN\"\nsqi = 5\n",
         "bench.toml:10: a CAN interface has no SQI"},
        {"cable fault of no kind",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\ncable_fault = { kind = \"ok\" }\n",
         "bench.toml:10: cable fault kind \"ok\" is not one of open, short, cross-short, impedance-mismatch"},
        {"cable fault at a negative distance",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\ncable_fault = { kind = \"open\", distance_m = -1 }\n",
         "bench.toml:10: \"distance_m\" must be a number of metres from 0 to 1000"},
        {"PLCA on T1", device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\nplca = { enabled = true }\n",
         "bench.toml:10: PLCA is a 10BASE-T1S setting"},
        {"PLCA on without a node id",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1S\"\nplca = { enabled = true }\n",
         "bench.toml:10: PLCA settings not valid: "},
        {"T1 port on a segment",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\n[[t1s_segment]]\nname = \"s\"\n"
                  "members = [{ serial = 7, interface = 0 }]\n",
         "bench.toml:12: interface 0 of device 7 is not 10BASE-T1S and cannot be on a segment"},
        {"cabled T1S port on a segment",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1S\"\n[[device.interface]]\nname = \"q\"\n"
                  "type = \"T1S\"\n[[cable]]\na = { serial = 7, interface = 0 }\nb = { serial = 7, interface = 1 }\n"
                  "[[t1s_segment]]\nname = \"s\"\nmembers = [{ serial = 7, interface = 0 }]\n",
         "bench.toml:18: interface 0 of device 7 has a cable or link partner and cannot be on a segment too"},
        {"partner mode word, in hex like every mode word",
         device + "[[device.interface]]\nname = \"p\"\ntype = \"T1\"\npartner = { mode = 1 }\n",
         "bench.toml:10: mode word 0x0001 is not valid for a T1 interface"},
    };
    for (const Case &c : cases) {
        const ConfigResult config = parse_config(c.text, "bench.toml");
        EXPECT_FALSE(config.ok()) << c.what;
        EXPECT_EQ(config.error.substr(0, c.expected.size()), c.expected) << c.what << "\n got: " << config.error;
    }
}

TEST(ConfigParser, CanSettingsAndBuses)
{
    const std::string text = std::string(kOneDevice) +
                             "[[device.interface]]\nname = \"a\"\ntype = \"CAN_FD\"\n"
                             "can = { bitrate = 250000, sample_point = 0.8, data_bitrate = 1000000, restart_ms = 100 }\n"
                             "[[device.interface]]\nname = \"b\"\ntype = \"CAN\"\n"
                             "[[device.interface]]\nname = \"c\"\ntype = \"CAN_XL\"\n"
                             "[[can_bus]]\nname = \"Bus\"\nmembers = [{ serial = 7, interface = 0 }, "
                             "{ serial = 7, interface = 1 }]\n";
    const ConfigResult config = parse_config(text, "bench.toml");
    ASSERT_TRUE(config.ok()) << config.error;
    const auto &ports = config.devices.at(0).interfaces;
    // The fractions are stored in thousandths, so 0.8 becomes 800. The text gives no sample point
    // for the data phase, and 750 is what the parser fills in.
    EXPECT_EQ(ports[0].can, (CanSettings{250000, 800, 1000000, 750, 100}));
    // Without a `can` table an interface gets the defaults of its own type, whether or not it is
    // on a bus.
    EXPECT_EQ(ports[1].can, default_can_settings(TW_INTERFACE_CAN));
    EXPECT_EQ(ports[2].can, default_can_settings(TW_INTERFACE_CAN_XL));
    // Membership is stored on the interface as the name of the bus, and an interface listed
    // nowhere has none.
    EXPECT_EQ(ports[0].can_bus, "Bus");
    EXPECT_EQ(ports[1].can_bus, "Bus");
    EXPECT_FALSE(ports[2].can_bus.has_value());
}

TEST(ConfigParser, DiagnosticsPlcaAndSegments)
{
    const std::string text = std::string(kOneDevice) +
                             "[[device.interface]]\nname = \"a\"\ntype = \"T1\"\nsqi = 5\n"
                             "cable_fault = { kind = \"cross-short\", distance_m = 12.34 }\n"
                             "[[device.interface]]\nname = \"b\"\ntype = \"T1S\"\n"
                             "plca = { enabled = true, node_id = 0, node_count = 3, to_timer = 20, burst_count = 1, "
                             "burst_timer = 99 }\n"
                             "[[device.interface]]\nname = \"c\"\ntype = \"T1S\"\n"
                             "[[t1s_segment]]\nname = \"S\"\nmembers = [{ serial = 7, interface = 1 }, "
                             "{ serial = 7, interface = 2 }]\n";
    const ConfigResult config = parse_config(text, "bench.toml");
    ASSERT_TRUE(config.ok()) << config.error;
    const auto &ports = config.devices.at(0).interfaces;
    EXPECT_EQ(ports[0].sqi, 5u);
    ASSERT_TRUE(ports[0].cable_fault.has_value());
    EXPECT_EQ(ports[0].cable_fault->kind, CableTestResult::cross_short);
    EXPECT_EQ(ports[0].cable_fault->distance_cm, 1234u);
    EXPECT_EQ(ports[1].plca, (PlcaSettings{true, 0, 3, 20, 1, 99}));
    EXPECT_EQ(ports[2].plca, PlcaSettings{});
    EXPECT_EQ(ports[1].t1s_segment, "S");
    EXPECT_EQ(ports[2].t1s_segment, "S");
    EXPECT_FALSE(ports[0].t1s_segment.has_value());
}

TEST(ConfigParser, UnreadableFileIsAnError)
{
    // A file that cannot be read is reported in the same result as a parse error, not by an
    // exception, and the message must name the path.
    const ConfigResult config = load_config_file("/nonexistent/pellion.toml");
    EXPECT_FALSE(config.ok());
    EXPECT_NE(config.error.find("/nonexistent/pellion.toml"), std::string::npos);
}
