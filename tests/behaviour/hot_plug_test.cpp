// SIGHUP reloads the configuration while clients stay connected.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "eventually.h"
#include "scoped_library.h"
#include "service_fixture.h"

namespace {

std::string device_toml(const std::string &name, uint64_t serial)
{
    return "[[device]]\nname = \"" + name + "\"\nserial = " + std::to_string(serial) +
           "\nfirmware_version = \"1.0\"\nfirmware_ean = 4260123450014\nhardware_ean = 4260123450021\n"
           "[[device.interface]]\nname = \"T1 Port\"\ntype = \"T1\"\n";
}

void rewrite_and_hang_up(ServiceFixture &service, const std::string &config)
{
    std::ofstream(service.config_path(), std::ios::trunc) << config;
    ASSERT_EQ(::kill(service.pid(), SIGHUP), 0);
}

uint16_t scan()
{
    uint16_t count = 0xFFFF;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    return count;
}

std::string name_of(uint16_t device)
{
    char name[256] = "";
    return tw_get_device_name(device, name, sizeof name) == TW_STATUS_SUCCESS ? name : "(failed)";
}

TEST(HotPlug, DevicesAppearAndVanishOnSighup)
{
    ServiceFixture service("# no devices yet\n");
    service.start();
    ScopedLibrary library;
    EXPECT_EQ(scan(), 0);

    rewrite_and_hang_up(service, device_toml("Bench Left", 101) + device_toml("Bench Right", 102));
    ASSERT_TRUE(eventually([] { return scan() == 2; }));
    EXPECT_EQ(name_of(0), "Bench Left");
    EXPECT_EQ(name_of(1), "Bench Right");

    // A renamed device keeps its name through a reload, found by serial number.
    ASSERT_EQ(tw_set_device_name(1, "Renamed Right"), TW_STATUS_SUCCESS);
    rewrite_and_hang_up(service, device_toml("Bench Left", 101));
    ASSERT_TRUE(eventually([] { return scan() == 1; }));
    char name[256];
    EXPECT_EQ(tw_get_device_name(1, name, sizeof name), TW_STATUS_UNKNOWN_DEVICE);
    uint16_t interfaces = 0;
    EXPECT_EQ(tw_get_num_interfaces(1, &interfaces), TW_STATUS_UNKNOWN_DEVICE);

    rewrite_and_hang_up(service, device_toml("Bench Right", 102) + device_toml("Bench Left", 101));
    ASSERT_TRUE(eventually([] { return scan() == 2; }));
    EXPECT_EQ(name_of(0), "Renamed Right");
    EXPECT_EQ(name_of(1), "Bench Left");

    const std::string log = service.log();
    EXPECT_NE(log.find("appeared: 101, 102; vanished: none"), std::string::npos) << log;
    EXPECT_NE(log.find("appeared: none; vanished: 102"), std::string::npos) << log;
}

size_t count_of(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(HotPlug, IndicesStayWithTheirDevicesUntilTheNextScan)
{
    ServiceFixture service(device_toml("Bench Left", 101) + device_toml("Bench Right", 102));
    service.start();
    ScopedLibrary library;
    ASSERT_EQ(scan(), 2);

    // Left vanishes and Right moves to index 0, but this client has not
    // scanned since: its index 0 must not reach Right.
    rewrite_and_hang_up(service, device_toml("Bench Right", 102) + device_toml("Bench New", 103));
    ASSERT_TRUE(eventually([&service] { return count_of(service.log(), "reloaded") == 1; }));
    char name[256];
    EXPECT_EQ(tw_get_device_name(0, name, sizeof name), TW_STATUS_UNKNOWN_DEVICE);
    EXPECT_EQ(tw_set_device_name(0, "Wrong Device"), TW_STATUS_UNKNOWN_DEVICE);
    EXPECT_EQ(name_of(1), "Bench Right");
    EXPECT_EQ(tw_get_device_name(2, name, sizeof name), TW_STATUS_UNKNOWN_DEVICE) << "new devices wait for a scan";

    ASSERT_EQ(scan(), 2);
    EXPECT_EQ(name_of(0), "Bench Right");
    EXPECT_EQ(name_of(1), "Bench New");
}

TEST(HotPlug, BrokenConfigOnReloadKeepsTheDevices)
{
    ServiceFixture service(device_toml("Bench Left", 101));
    service.start();
    ScopedLibrary library;
    EXPECT_EQ(scan(), 1);

    rewrite_and_hang_up(service, "[[device]]\nname = \"No serial\"\n");
    ASSERT_TRUE(eventually([&service] { return service.log().find("reload refused") != std::string::npos; }));
    EXPECT_EQ(scan(), 1);
    EXPECT_EQ(name_of(0), "Bench Left");
    EXPECT_NE(service.log().find("config.toml:1:"), std::string::npos) << service.log();
    EXPECT_TRUE(service.running());
}

TEST(HotPlug, AFolderInPlaceOfTheConfigOnReloadKeepsTheDevices)
{
    ServiceFixture service(device_toml("Bench Left", 101));
    service.start();
    ScopedLibrary library;
    EXPECT_EQ(scan(), 1);

    std::filesystem::remove(service.config_path());
    std::filesystem::create_directory(service.config_path());
    ASSERT_EQ(::kill(service.pid(), SIGHUP), 0);
    ASSERT_TRUE(eventually([&service] { return service.log().find("reload") != std::string::npos; }));
    EXPECT_NE(service.log().find("reload refused, still serving 1 devices: " + service.config_path() +
                                 ": cannot read the configuration file: Is a directory"),
              std::string::npos)
        << service.log();
    EXPECT_EQ(scan(), 1);
    EXPECT_EQ(name_of(0), "Bench Left");
}

}  // namespace
