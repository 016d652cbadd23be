#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "devices/can_bus.h"

namespace {

constexpr CanBusState kActive{TW_CAN_STATE_ERROR_ACTIVE, 0, 0};
constexpr CanBusState kPassive{TW_CAN_STATE_ERROR_PASSIVE, kCanErrorPassiveTxErrors, 0};
constexpr CanBusState kBusOff{TW_CAN_STATE_BUS_OFF, kCanBusOffTxErrors, 0};

CanSettings classic(uint32_t bitrate, uint32_t restart_ms = 0)
{
    return {bitrate, 875, 0, 0, restart_ms};
}

CanSettings fd(uint32_t bitrate, uint32_t data_bitrate)
{
    return {bitrate, 875, data_bitrate, 750, 0};
}

struct BusCase {
    const char *name;
    std::vector<CanSettings> members;
    uint64_t elapsed_ms;
    std::vector<CanBusState> expected;
};

const BusCase kCases[] = {
    {"one member", {classic(500000)}, 5000, {kActive}},
    {"all at one rate", {classic(500000), classic(500000), classic(500000)}, 5000, {kActive, kActive, kActive}},
    {"sample points may differ", {{500000, 875, 0, 0, 0}, {500000, 700, 0, 0, 0}}, 5000, {kActive, kActive}},
    {"minority just changed: error-passive", {classic(500000), classic(250000), classic(500000)}, 0,
     {kActive, kPassive, kActive}},
    {"minority at the end of the passive phase", {classic(500000), classic(250000), classic(500000)},
     kCanErrorPassiveMs - 1, {kActive, kPassive, kActive}},
    {"minority later: bus-off", {classic(500000), classic(250000), classic(500000)}, kCanErrorPassiveMs,
     {kActive, kBusOff, kActive}},
    {"tie: nobody matches", {classic(500000), classic(250000)}, 5000, {kBusOff, kBusOff}},
    {"fd members agree", {fd(500000, 2000000), fd(500000, 2000000), classic(500000)}, 5000,
     {kActive, kActive, kActive}},
    {"fd data rate out of step", {fd(500000, 2000000), fd(500000, 2000000), fd(500000, 5000000)}, 5000,
     {kActive, kActive, kBusOff}},
    {"data rate of the only fd member is the bus's", {classic(500000), classic(500000), fd(500000, 5000000)}, 5000,
     {kActive, kActive, kActive}},
    {"fd member with the wrong nominal rate", {fd(500000, 2000000), fd(500000, 2000000), fd(250000, 2000000)}, 0,
     {kActive, kActive, kPassive}},
    {"two fd data rates tie", {fd(500000, 2000000), fd(500000, 4000000), classic(500000)}, 5000,
     {kBusOff, kBusOff, kActive}},
    // Restarting after bus-off: back to error-passive, then bus-off again.
    {"restart: bus-off before the restart", {classic(500000), classic(500000), classic(125000, 200)},
     kCanErrorPassiveMs + 199, {kActive, kActive, kBusOff}},
    {"restart: passive again after it", {classic(500000), classic(500000), classic(125000, 200)},
     kCanErrorPassiveMs + 200, {kActive, kActive, kPassive}},
    {"restart: bus-off again", {classic(500000), classic(500000), classic(125000, 200)},
     2 * kCanErrorPassiveMs + 200, {kActive, kActive, kBusOff}},
};

class CanBusTable : public ::testing::TestWithParam<BusCase> {};

} // namespace

TEST_P(CanBusTable, StatesOfTheMembers)
{
    const BusCase &c = GetParam();
    EXPECT_EQ(resolve_can_bus(c.members, c.elapsed_ms), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Buses, CanBusTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BusCase> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
