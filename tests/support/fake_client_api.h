// An in-process stand-in for the 17 library functions, the CAN and the T1 calls, for unit tests that
// must provoke exact call orders and odd library replies. Link the target
// fake_client_api instead of the real client library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tidewell/types.h"

namespace fake_api {

struct Interface {
    std::string name;                // raw bytes handed out by the name read
    Ttw_interface_status status{};   // copied out by tw_get_interface_status
    uint16_t mode = 0;               // configured mode word
    // CAN interfaces (by status.type_): read and written by the CAN calls
    // (struct_size is ignored here).
    Ttw_can_settings can_settings{};
    Ttw_can_bus_state can_bus{};
    // Ethernet interfaces: what the T1 calls answer (struct_size ignored);
    // a PLCA write stores the six values it sets.
    Ttw_eth_diagnostics eth_diagnostics{};
    Ttw_cable_test_result cable_test{};
    Ttw_plca_settings plca{};
};

// A name read hands out the name bytes plus one NUL, cut to the buffer size:
// a name of exactly 256 bytes fills a 256-byte buffer with no NUL at all.
struct Device {
    std::string name;                // raw bytes handed out by the name read
    std::string firmware_version;    // raw bytes
    uint64_t serial = 0;
    uint64_t firmware_ean = 0;
    uint64_t hardware_ean = 0;
    std::vector<Interface> interfaces;
};

// One library call as the fake saw it.
struct Call {
    std::string function;            // e.g. "tw_get_device_name"
    std::vector<uint64_t> args;      // numeric arguments in order (indices, sizes, mode word)
    std::string text;                // the bytes of a set-name call, up to the NUL
    bool operator==(const Call &) const = default;
};

// Readable failure output in GoogleTest.
std::ostream &operator<<(std::ostream &os, const Call &call);

struct State {
    std::vector<Device> devices;
    // Every call of the named function fails with this status and has no effect.
    std::map<std::string, Ttw_status, std::less<>> forced_status;
    // Asked after forced_status; a non-zero answer fails the call without effect.
    std::function<Ttw_status(const Call &)> status_hook;
    // What tw_get_last_refusal_reason answers.
    std::string refusal_reason;
    std::vector<Call> calls;
    // Benchmarks switch the record off: they time the caller, not the fake.
    bool record_calls = true;
};

// The one state every fake function reads and records into.
State &state();

// Forgets devices, forced statuses, the hook and the recorded calls.
void reset();

// The names of the recorded calls, in order.
std::vector<std::string> call_names();

// A status record of the given type with an Ethernet link state and running mode.
Ttw_interface_status eth_status(Ttw_interface_type type, Ttw_eth_link_state state, uint16_t mode);

} // namespace fake_api
