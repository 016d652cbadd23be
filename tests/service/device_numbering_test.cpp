// A client's device numbering over two backends of simulated devices:
// indices span the backends in order and stay with their devices from one
// scan to the next, whatever a reload does in between.
#include <gtest/gtest.h>

#include <ostream>

#include "devices/simulated_backend.h"
#include "server/device_numbering.h"

namespace {

SimDevice device(uint64_t serial, size_t interfaces = 1)
{
    SimDevice made;
    made.name = "Device " + std::to_string(serial);
    made.serial = serial;
    made.interfaces.resize(interfaces);
    return made;
}

// Simulated devices whose interface listing a test can change, as the host's
// changes when an interface comes or goes.
class ListedBackend : public SimulatedBackend {
public:
    using SimulatedBackend::SimulatedBackend;
    uint64_t listing = 0;

protected:
    Outcome read_listing(uint16_t device, uint64_t &value) override
    {
        value = listing;
        return device < devices().size() ? Outcome{} : Outcome{TW_STATUS_UNKNOWN_DEVICE};
    }
};

// What a client reading the serial number at its index gets: the serial
// number, or 0 with the status.
struct Found {
    Ttw_status status;
    uint64_t serial;
    bool operator==(const Found &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Found &found)
{
    return out << "status " << found.status << ", serial " << found.serial;
}

Found at(DeviceNumbering &numbering, uint16_t index)
{
    DeviceBackend *backend = nullptr;
    uint16_t there = 0;
    Ttw_status status = numbering.locate(index, backend, there);
    uint64_t serial = 0;
    if (status == TW_STATUS_SUCCESS)
        status = backend->serial_number(there, serial).status;
    return {status, serial};
}

}  // namespace

TEST(DeviceNumbering, IndicesSpanTheBackendsInOrderBeforeAndAfterAScan)
{
    SimulatedBackend first({device(11), device(12)});
    ListedBackend second({device(21)});
    DeviceNumbering numbering({&first, &second});
    const struct {
        uint16_t index;
        Found expected;
    } cases[] = {
        {0, {TW_STATUS_SUCCESS, 11}},
        {1, {TW_STATUS_SUCCESS, 12}},
        {2, {TW_STATUS_SUCCESS, 21}},
        {3, {TW_STATUS_UNKNOWN_DEVICE, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(at(numbering, c.index), c.expected) << "before the scan, index " << c.index;
    uint16_t count = 0;
    ASSERT_EQ(numbering.scan(count), TW_STATUS_SUCCESS);
    EXPECT_EQ(count, 3);
    for (const auto &c : cases)
        EXPECT_EQ(at(numbering, c.index), c.expected) << "after the scan, index " << c.index;
}

TEST(DeviceNumbering, AReloadMovesNoIndexUntilTheNextScan)
{
    SimulatedBackend first({device(11), device(12), device(13)});
    ListedBackend second({device(21)});
    DeviceNumbering numbering({&first, &second});
    uint16_t count = 0;
    ASSERT_EQ(numbering.scan(count), TW_STATUS_SUCCESS);

    // 12 vanishes, 13 and 11 swap places, 14 appears.
    first.replace_devices({device(13), device(11), device(14)});
    EXPECT_EQ(at(numbering, 0), (Found{TW_STATUS_SUCCESS, 11}));
    EXPECT_EQ(at(numbering, 1), (Found{TW_STATUS_UNKNOWN_DEVICE, 0}));
    EXPECT_EQ(at(numbering, 2), (Found{TW_STATUS_SUCCESS, 13}));
    EXPECT_EQ(at(numbering, 3), (Found{TW_STATUS_SUCCESS, 21}));
    EXPECT_EQ(at(numbering, 4), (Found{TW_STATUS_UNKNOWN_DEVICE, 0}));

    ASSERT_EQ(numbering.scan(count), TW_STATUS_SUCCESS);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(at(numbering, 0), (Found{TW_STATUS_SUCCESS, 13}));
    EXPECT_EQ(at(numbering, 2), (Found{TW_STATUS_SUCCESS, 14}));
    EXPECT_EQ(at(numbering, 3), (Found{TW_STATUS_SUCCESS, 21}));
}

TEST(DeviceNumbering, InterfaceIndicesHoldOnlyWhileTheListingIsTheScannedOne)
{
    SimulatedBackend first({device(11)});
    ListedBackend second({device(21, 2)});
    DeviceNumbering numbering({&first, &second});
    DeviceBackend *backend = nullptr;
    uint16_t there = 0;
    uint16_t count = 0;
    ASSERT_EQ(numbering.scan(count), TW_STATUS_SUCCESS);
    EXPECT_EQ(numbering.locate_interface(1, backend, there), TW_STATUS_SUCCESS);
    EXPECT_EQ(backend, &second);
    EXPECT_EQ(there, 0);

    second.listing = 7;  // an interface came or went
    EXPECT_EQ(numbering.locate_interface(1, backend, there), TW_STATUS_UNKNOWN_INTERFACE);
    EXPECT_EQ(numbering.locate(1, backend, there), TW_STATUS_SUCCESS);  // the device itself is still there
    ASSERT_EQ(numbering.scan(count), TW_STATUS_SUCCESS);
    EXPECT_EQ(numbering.locate_interface(1, backend, there), TW_STATUS_SUCCESS);
}
