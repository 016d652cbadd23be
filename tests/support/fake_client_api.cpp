#include "fake_client_api.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "tidewell/client_api.h"
#include "tidewell/interface_types.h"

namespace fake_api {

// The object is built on first use and never moves, so references to it stay valid after a reset.
State &state()
{
    static State s;
    return s;
}

// Assigning a fresh State drops the devices, the recorded calls, the forced statuses and the hook
// together. Pointers to devices or interfaces taken earlier must not be used afterwards.
void reset()
{
    state() = State{};
}

// The names come in call order with repeats kept, so a test can compare the whole sequence.
std::vector<std::string> call_names()
{
    std::vector<std::string> names;
    for (const Call &c : state().calls)
        names.push_back(c.function);
    return names;
}

// Prints a call as it would look in source, such as tw_set_device_name(0, "Bench"). When the
// function name contains "set_", an empty text is printed as "", so clearing a name can be seen in
// a failure message.
std::ostream &operator<<(std::ostream &os, const Call &call)
{
    os << call.function << "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        os << (i ? ", " : "") << call.args[i];
    if (!call.text.empty() || call.function.find("set_") != std::string::npos)
        os << (call.args.empty() ? "" : ", ") << '"' << call.text << '"';
    return os << ")";
}

Ttw_interface_status eth_status(Ttw_interface_type type, Ttw_eth_link_state link_state,
                                uint16_t mode)
{
    // Everything not set here is zero. The type is taken as given, without a check that it is an
    // Ethernet type.
    Ttw_interface_status s{};
    s.type_ = type;
    s.phy_interface.eth.link_state = link_state;
    s.phy_interface.eth.link_mode = mode;
    return s;
}

namespace {

// Records the call and answers the status a test forced, if any. The record is
// only built when someone reads it, so benchmarks time the caller, not the fake.
Ttw_status enter(const char *function, std::initializer_list<uint64_t> args, const char *text = "")
{
    // The order matters: the call is recorded before its status is chosen, so refused calls appear
    // in the list too. A forced status wins over the hook, which is then not asked. The callers
    // rely on success being zero and stop at any other value.
    State &s = state();
    if (s.record_calls)
        s.calls.push_back(Call{function, args, text});
    // Looking up by string_view spares building a std::string for every call.
    if (auto it = s.forced_status.find(std::string_view(function)); it != s.forced_status.end())
        return it->second;
    if (s.status_hook)
        return s.status_hook(Call{function, args, text});
    return TW_STATUS_SUCCESS;
}

// Returns null for an index outside the list, which includes one equal to its size. The pointer
// leads into the vector and holds only while the list of devices is unchanged.
Device *find_device(uint16_t device)
{
    auto &devices = state().devices;
    return device < devices.size() ? &devices[device] : nullptr;
}

// The device is checked before the interface, so a call with both wrong reports the unknown
// device. The out pointer is set only on success.
Ttw_status find_interface(uint16_t device, uint16_t interface_, Interface *&out)
{
    Device *d = find_device(device);
    if (!d)
        return TW_STATUS_UNKNOWN_DEVICE;
    if (interface_ >= d->interfaces.size())
        return TW_STATUS_UNKNOWN_INTERFACE;
    out = &d->interfaces[interface_];
    return TW_STATUS_SUCCESS;
}

// The CAN calls' checks, as the library makes them: a CAN type, a record of
// at least the size the caller's header gives.
Ttw_status find_can_interface(uint16_t device, uint16_t interface_, uint32_t struct_size,
                              std::size_t record_size, Interface *&out)
{
    // The type is checked before the size, so a record that is too small on an Ethernet interface
    // still reports the wrong interface type. A larger record is accepted. On these two refusals
    // the out pointer may already be set, so callers use it only after success.
    if (Ttw_status st = find_interface(device, interface_, out))
        return st;
    if (!is_can_type(out->status.type_))
        return TW_STATUS_INVALID_INTERFACE;
    return struct_size < record_size ? TW_STATUS_INVALID_ARGUMENT : TW_STATUS_SUCCESS;
}

// The T1 calls answer Ethernet interfaces only, like the service.
Ttw_status find_eth_interface(uint16_t device, uint16_t interface_, uint32_t struct_size,
                              std::size_t record_size, Interface *&out)
{
    if (Ttw_status st = find_interface(device, interface_, out))
        return st;
    if (!is_ethernet_type(out->status.type_))
        return TW_STATUS_INVALID_INTERFACE;
    return struct_size < record_size ? TW_STATUS_INVALID_ARGUMENT : TW_STATUS_SUCCESS;
}

// With "Bench", a size of 6 gives the text and a NUL, 5 gives the text alone, 3 gives "Ben", and 0
// writes nothing.
void copy_out(const std::string &bytes, char *buffer, uint64_t size)
{
    // The bytes and one NUL, cut to the buffer: a full buffer gets no NUL.
    const size_t n = std::min<uint64_t>(bytes.size(), size);
    std::memcpy(buffer, bytes.data(), n);
    if (n < size)
        buffer[n] = '\0';
}

} // namespace
} // namespace fake_api

using namespace fake_api;

extern "C" {

Ttw_status tw_client_init(void)
{
    return enter("tw_client_init", {});
}

void tw_client_shutdown(void)
{
    // There is no status to return, so this skips enter: neither a forced status nor the hook
    // applies, and the call is recorded even when recording is off.
    state().calls.push_back({"tw_client_shutdown", {}, {}});
}

Ttw_status tw_scan_for_devices(uint16_t *device_count)
{
    // On a refusal the function returns before it writes the count, so the caller's variable keeps
    // its old value. The other getters do the same.
    if (Ttw_status st = enter("tw_scan_for_devices", {}))
        return st;
    *device_count = static_cast<uint16_t>(state().devices.size());
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_get_num_interfaces(uint16_t device, uint16_t *interface_count)
{
    if (Ttw_status st = enter("tw_get_num_interfaces", {device}))
        return st;
    Device *d = find_device(device);
    if (!d)
        return TW_STATUS_UNKNOWN_DEVICE;
    *interface_count = static_cast<uint16_t>(d->interfaces.size());
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_get_device_name(uint16_t device, char *buffer, uint64_t buffer_size)
{
    // The buffer size is recorded with the call, so a test can check how much room the caller
    // offered.
    if (Ttw_status st = enter("tw_get_device_name", {device, buffer_size}))
        return st;
    Device *d = find_device(device);
    if (!d)
        return TW_STATUS_UNKNOWN_DEVICE;
    copy_out(d->name, buffer, buffer_size);
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_get_interface_name(uint16_t device, uint16_t interface_, char *buffer,
                                 uint64_t buffer_size)
{
    if (Ttw_status st = enter("tw_get_interface_name", {device, interface_, buffer_size}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_interface(device, interface_, i))
        return st;
    copy_out(i->name, buffer, buffer_size);
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_get_firmware_version(uint16_t device, char *buffer, uint64_t buffer_size)
{
    if (Ttw_status st = enter("tw_get_firmware_version", {device, buffer_size}))
        return st;
    Device *d = find_device(device);
    if (!d)
        return TW_STATUS_UNKNOWN_DEVICE;
    copy_out(d->firmware_version, buffer, buffer_size);
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_set_device_name(uint16_t device, const char *name)
{
    // The name must not be null, as it is stored as a string. No length limit is applied here; a
    // test that wants a name refused forces the status.
    if (Ttw_status st = enter("tw_set_device_name", {device}, name))
        return st;
    Device *d = find_device(device);
    if (!d)
        return TW_STATUS_UNKNOWN_DEVICE;
    d->name = name;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_set_interface_name(uint16_t device, uint16_t interface_, const char *name)
{
    if (Ttw_status st = enter("tw_set_interface_name", {device, interface_}, name))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_interface(device, interface_, i))
        return st;
    i->name = name;
    return TW_STATUS_SUCCESS;
}

// Makes one getter for each numeric device field. #function turns the name into the text that is
// recorded and looked up among the forced statuses, so the two cannot drift apart.
#define FAKE_DEVICE_NUMBER(function, field)                   \
    Ttw_status function(uint16_t device, uint64_t *out)       \
    {                                                         \
        if (Ttw_status st = enter(#function, {device})) \
            return st;                                        \
        Device *d = find_device(device);                      \
        if (!d)                                               \
            return TW_STATUS_UNKNOWN_DEVICE;                  \
        *out = d->field;                                      \
        return TW_STATUS_SUCCESS;                             \
    }
FAKE_DEVICE_NUMBER(tw_get_serial_number, serial)
FAKE_DEVICE_NUMBER(tw_get_firmware_ean, firmware_ean)
FAKE_DEVICE_NUMBER(tw_get_hardware_ean, hardware_ean)
#undef FAKE_DEVICE_NUMBER

Ttw_status tw_get_interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status *status)
{
    if (Ttw_status st = enter("tw_get_interface_status", {device, interface_}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_interface(device, interface_, i))
        return st;
    *status = i->status;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_get_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t *mode)
{
    if (Ttw_status st = enter("tw_get_eth_interface_mode", {device, interface_}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_interface(device, interface_, i))
        return st;
    *mode = i->mode;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode)
{
    if (Ttw_status st = enter("tw_set_eth_interface_mode", {device, interface_, mode}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_interface(device, interface_, i))
        return st;
    // Only the configured mode changes. The link mode inside the status stays as it was, so a test
    // that wants the link to follow has to set it.
    i->mode = mode;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_identify_device(uint16_t device)
{
    // Nothing in the state changes, so the recorded call is the only trace that a device was asked
    // to identify itself.
    if (Ttw_status st = enter("tw_identify_device", {device}))
        return st;
    return find_device(device) ? TW_STATUS_SUCCESS : TW_STATUS_UNKNOWN_DEVICE;
}

Ttw_status tw_identify_interface(uint16_t device, uint16_t interface_)
{
    if (Ttw_status st = enter("tw_identify_interface", {device, interface_}))
        return st;
    Interface *i = nullptr;
    return find_interface(device, interface_, i);
}

Ttw_status tw_get_can_settings(uint16_t device, uint16_t interface_, Ttw_can_settings *settings)
{
    if (Ttw_status st = enter("tw_get_can_settings", {device, interface_}))
        return st;
    Interface *i = nullptr;
    // The caller must fill in struct_size beforehand, because it is read here before the record is
    // overwritten.
    if (Ttw_status st = find_can_interface(device, interface_, settings->struct_size, sizeof *settings, i))
        return st;
    *settings = i->can_settings;
    // The copy above also brought the stored struct_size, which may be anything the test left
    // there. It is set again so that the caller sees the true size.
    settings->struct_size = sizeof *settings;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_set_can_settings(uint16_t device, uint16_t interface_, const Ttw_can_settings *settings)
{
    // The five settings are recorded in this order after the device and the interface; struct_size
    // is not. They are read before any check, so the pointer must be valid even for a call that
    // will be refused.
    if (Ttw_status st = enter("tw_set_can_settings",
                              {device, interface_, settings->bitrate, settings->sample_point,
                               settings->data_bitrate, settings->data_sample_point, settings->restart_ms}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_can_interface(device, interface_, settings->struct_size, sizeof *settings, i))
        return st;
    i->can_settings = *settings;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_get_can_bus_state(uint16_t device, uint16_t interface_, Ttw_can_bus_state *state)
{
    if (Ttw_status st = enter("tw_get_can_bus_state", {device, interface_}))
        return st;
    Interface *i = nullptr;
    // The size rule is the same as for the settings. No function here changes the bus state, so
    // the caller gets what the test put there.
    if (Ttw_status st = find_can_interface(device, interface_, state->struct_size, sizeof *state, i))
        return st;
    *state = i->can_bus;
    state->struct_size = sizeof *state;
    return TW_STATUS_SUCCESS;
}


Ttw_status tw_get_eth_diagnostics(uint16_t device, uint16_t interface_, Ttw_eth_diagnostics *diagnostics)
{
    if (Ttw_status st = enter("tw_get_eth_diagnostics", {device, interface_}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_eth_interface(device, interface_, diagnostics->struct_size, sizeof *diagnostics, i))
        return st;
    *diagnostics = i->eth_diagnostics;
    diagnostics->struct_size = sizeof *diagnostics;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_start_cable_test(uint16_t device, uint16_t interface_)
{
    if (Ttw_status st = enter("tw_start_cable_test", {device, interface_}))
        return st;
    Interface *i = nullptr;
    return find_eth_interface(device, interface_, 0, 0, i);
}

Ttw_status tw_get_cable_test_result(uint16_t device, uint16_t interface_, Ttw_cable_test_result *result)
{
    if (Ttw_status st = enter("tw_get_cable_test_result", {device, interface_}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_eth_interface(device, interface_, result->struct_size, sizeof *result, i))
        return st;
    *result = i->cable_test;
    result->struct_size = sizeof *result;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_get_plca_settings(uint16_t device, uint16_t interface_, Ttw_plca_settings *settings)
{
    if (Ttw_status st = enter("tw_get_plca_settings", {device, interface_}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_eth_interface(device, interface_, settings->struct_size, sizeof *settings, i))
        return st;
    *settings = i->plca;
    settings->struct_size = sizeof *settings;
    return TW_STATUS_SUCCESS;
}

Ttw_status tw_set_plca_settings(uint16_t device, uint16_t interface_, const Ttw_plca_settings *settings)
{
    if (Ttw_status st = enter("tw_set_plca_settings",
                              {device, interface_, settings->enabled, settings->node_id, settings->node_count,
                               settings->to_timer, settings->burst_count, settings->burst_timer}))
        return st;
    Interface *i = nullptr;
    if (Ttw_status st = find_eth_interface(device, interface_, settings->struct_size, sizeof *settings, i))
        return st;
    Ttw_plca_settings &in = i->plca;
    in.enabled = settings->enabled;
    in.node_id = settings->node_id;
    in.node_count = settings->node_count;
    in.to_timer = settings->to_timer;
    in.burst_count = settings->burst_count;
    in.burst_timer = settings->burst_timer;
    return TW_STATUS_SUCCESS;
}

} // extern "C"

Ttw_status tw_get_last_refusal_reason(char *buffer, uint64_t buffer_size)
{
    // Not recorded: it reports on the call before it, as the library's does.
    if (!buffer || buffer_size == 0)
        return TW_STATUS_INVALID_ARGUMENT;
    copy_out(state().refusal_reason, buffer, buffer_size);
    return TW_STATUS_SUCCESS;
}
