// The exported functions (the 17 and those of protocol 2): argument checks, one
// request each, and the result copied out. No exception crosses the C boundary.
#include "tidewell/client_api.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "change_subscription.h"
#include "protocol/socket_path.h"
#include "refusal_reason.h"
#include "service_connection.h"

using protocol::Operation;
using protocol::Reply;
using protocol::Request;

namespace {

// Runs the body of an exported call and turns whatever it throws into a status. The refusal reason
// is emptied first, so what tw_get_last_refusal_reason returns afterwards can only stem from this
// call, not from an earlier one.
template <typename Body>
Ttw_status guarded(Body body)
{
    calling_thread_refusal().clear();
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return TW_STATUS_UNABLE_TO_ALLOCATE_MEMORY;
    } catch (...) {
        return TW_STATUS_UNSPECIFIED_ERROR;
    }
}

// Operations on the whole service leave both indexes at 0, and those on a device leave interface_
// at 0. Further fields, such as mode, text or can, are for the caller to fill in before the
// request is sent.
Request request(Operation op, uint16_t device = 0, uint16_t interface_ = 0)
{
    Request r;
    r.op = op;
    r.device = device;
    r.interface_ = interface_;
    return r;
}

// A call whose only result is its status.
Ttw_status call_plain(const Request &req)
{
    return guarded([&] {
        Reply reply;
        return service_connection().call(req, reply);
    });
}

// A call whose result is one number of the reply, `field` (value16 or value64).
template <typename Value>
Ttw_status call_value(const Request &req, Value Reply::*field, Value *out)
{
    // Value is deduced from both the member pointer and `out`, so the two must agree:
    // &Reply::value64 with a uint16_t pointer does not compile.
    return guarded([&]() -> Ttw_status {
        // Checked before the call, so a null pointer costs no request to the service.
        if (!out)
            return TW_STATUS_INVALID_ARGUMENT;
        Reply reply;
        const Ttw_status status = service_connection().call(req, reply);
        // On failure *out keeps what the caller had in it.
        if (status == TW_STATUS_SUCCESS)
            *out = reply.*field;
        return status;
    });
}

// Copies `text` with its NUL when it fits; otherwise leaves an empty string
// (when there is room for the NUL at all) and reports BUFFER_TOO_SMALL, so the
// caller never reads a cut-off name as if it were whole.
Ttw_status copy_text(const std::string &text, char *buffer, uint64_t buffer_size)
{
    // Equality is too small as well, because the NUL needs a byte: a 5-byte name fits a buffer of
    // 6, while a buffer of 5 gets an empty string and a buffer of 0 is not written to.
    if (text.size() >= buffer_size) {
        if (buffer_size > 0)
            buffer[0] = '\0';
        return TW_STATUS_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return TW_STATUS_SUCCESS;
}

// A call whose result is a text, copied out with copy_text.
Ttw_status call_text(const Request &req, char *buffer, uint64_t buffer_size)
{
    return guarded([&]() -> Ttw_status {
        if (!buffer)
            return TW_STATUS_INVALID_ARGUMENT;
        Reply reply;
        const Ttw_status status = service_connection().call(req, reply);
        // A failed call returns here with the buffer untouched; only a text that does not fit
        // empties it.
        if (status != TW_STATUS_SUCCESS)
            return status;
        return copy_text(reply.text, buffer, buffer_size);
    });
}

// Takes the request by value because it adds the name to its own copy. An empty name passes the
// checks here and is sent like any other.
Ttw_status call_set_name(Request req, const char *name)
{
    return guarded([&]() -> Ttw_status {
        if (!name)
            return TW_STATUS_INVALID_ARGUMENT;
        // Look no further than one byte past the longest text the protocol carries.
        const size_t size = strnlen(name, protocol::kMaxTextSize + 1);
        // A name of exactly kMaxTextSize bytes passes. For a longer one strnlen stops at
        // kMaxTextSize + 1, which is enough to refuse it without reading the rest.
        if (size > protocol::kMaxTextSize)
            return TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT;
        req.text.assign(name, size);
        Reply reply;
        return service_connection().call(req, reply);
    });
}

// The size of each record's first version, as a caller built against it
// sets struct_size. Fixed numbers, not sizeof: when a record grows, callers
// built before still hold every field the library needs from them.
template <typename Record>
constexpr uint32_t kFirstVersionSize = 0;
template <>
constexpr uint32_t kFirstVersionSize<Ttw_can_settings> = 24;
template <>
constexpr uint32_t kFirstVersionSize<Ttw_can_bus_state> = 12;
template <>
constexpr uint32_t kFirstVersionSize<Ttw_change> = 16;
template <>
constexpr uint32_t kFirstVersionSize<Ttw_eth_diagnostics> = 24;
template <>
constexpr uint32_t kFirstVersionSize<Ttw_cable_test_result> = 40;
template <>
constexpr uint32_t kFirstVersionSize<Ttw_plca_settings> = 1056;
static_assert(sizeof(Ttw_can_settings) >= kFirstVersionSize<Ttw_can_settings> &&
              sizeof(Ttw_can_bus_state) >= kFirstVersionSize<Ttw_can_bus_state> &&
              sizeof(Ttw_change) >= kFirstVersionSize<Ttw_change>);
static_assert(sizeof(Ttw_eth_diagnostics) == kFirstVersionSize<Ttw_eth_diagnostics> &&
              sizeof(Ttw_cable_test_result) == kFirstVersionSize<Ttw_cable_test_result> &&
              sizeof(Ttw_plca_settings) == kFirstVersionSize<Ttw_plca_settings>,
              "the first version of a protocol-3 record is this header's");

// The segment check's findings, one per line; a finding that does not fit
// is left out whole, and "..." says that some were.
void copy_problems(const std::vector<std::string> &problems, char *buffer, size_t size)
{
    std::string text;
    for (size_t i = 0; i < problems.size(); ++i) {
        const std::string line = problems[i] + "\n";
        if (text.size() + line.size() + 4 >= size) {
            text += "...\n";
            break;
        }
        text += line;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

// A caller's record is usable when it holds at least the fields of the first
// version of the record; a newer, longer one is filled as far as this library knows.
template <typename Record>
bool record_fits(const Record *record)
{
    static_assert(kFirstVersionSize<Record> != 0, "every record names its first version's size");
    return record && record->struct_size >= kFirstVersionSize<Record>;
}

} // namespace

extern "C" {

Ttw_status tw_client_init(void)
{
    return guarded([] { return service_connection().init(); });
}

void tw_client_shutdown(void)
{
    // Ends the subscription too, so a client need not call tw_unsubscribe_changes() first.
    change_subscription().unsubscribe();
    service_connection().shutdown();
}

Ttw_status tw_scan_for_devices(uint16_t *device_count)
{
    return call_value(request(Operation::scan_for_devices), &Reply::value16, device_count);
}

Ttw_status tw_get_num_interfaces(uint16_t device, uint16_t *interface_count)
{
    return call_value(request(Operation::get_num_interfaces, device), &Reply::value16, interface_count);
}

Ttw_status tw_get_device_name(uint16_t device, char *buffer, uint64_t buffer_size)
{
    return call_text(request(Operation::get_device_name, device), buffer, buffer_size);
}

Ttw_status tw_get_interface_name(uint16_t device, uint16_t interface_, char *buffer, uint64_t buffer_size)
{
    return call_text(request(Operation::get_interface_name, device, interface_), buffer, buffer_size);
}

Ttw_status tw_get_firmware_version(uint16_t device, char *buffer, uint64_t buffer_size)
{
    return call_text(request(Operation::get_firmware_version, device), buffer, buffer_size);
}

Ttw_status tw_set_device_name(uint16_t device, const char *name)
{
    return call_set_name(request(Operation::set_device_name, device), name);
}

Ttw_status tw_set_interface_name(uint16_t device, uint16_t interface_, const char *name)
{
    return call_set_name(request(Operation::set_interface_name, device, interface_), name);
}

Ttw_status tw_get_serial_number(uint16_t device, uint64_t *serial)
{
    return call_value(request(Operation::get_serial_number, device), &Reply::value64, serial);
}

Ttw_status tw_get_firmware_ean(uint16_t device, uint64_t *ean)
{
    return call_value(request(Operation::get_firmware_ean, device), &Reply::value64, ean);
}

Ttw_status tw_get_hardware_ean(uint16_t device, uint64_t *ean)
{
    return call_value(request(Operation::get_hardware_ean, device), &Reply::value64, ean);
}

Ttw_status tw_get_interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status *status)
{
    return guarded([&]() -> Ttw_status {
        if (!status)
            return TW_STATUS_INVALID_ARGUMENT;
        Reply reply;
        const Ttw_status result =
            service_connection().call(request(Operation::get_interface_status, device, interface_), reply);
        // The reply holds the record as raw data copied in one piece, so it must match
        // Ttw_interface_status in size and layout. This record has no struct_size check, unlike
        // the CAN ones.
        if (result == TW_STATUS_SUCCESS)
            std::memcpy(status, reply.interface_status.data(), sizeof *status);
        return result;
    });
}

Ttw_status tw_get_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t *mode)
{
    return call_value(request(Operation::get_eth_interface_mode, device, interface_), &Reply::value16, mode);
}

Ttw_status tw_set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode)
{
    Request req = request(Operation::set_eth_interface_mode, device, interface_);
    // The mode word goes out as given; nothing is checked on this side.
    req.mode = mode;
    return call_plain(req);
}

Ttw_status tw_identify_device(uint16_t device)
{
    return call_plain(request(Operation::identify_device, device));
}

Ttw_status tw_identify_interface(uint16_t device, uint16_t interface_)
{
    return call_plain(request(Operation::identify_interface, device, interface_));
}

Ttw_status tw_restart_can(uint16_t device, uint16_t interface_)
{
    return call_plain(request(Operation::restart_can, device, interface_));
}

Ttw_status tw_get_can_settings(uint16_t device, uint16_t interface_, Ttw_can_settings *settings)
{
    return guarded([&]() -> Ttw_status {
        if (!record_fits(settings))
            return TW_STATUS_INVALID_ARGUMENT;
        Reply reply;
        const Ttw_status status =
            service_connection().call(request(Operation::get_can_settings, device, interface_), reply);
        if (status != TW_STATUS_SUCCESS)
            return status;
        // Copied field by field rather than as a whole, so the struct_size set by the caller stays
        // as it was.
        const CanSettings &got = reply.can_settings;
        settings->bitrate = got.bitrate;
        settings->sample_point = got.sample_point;
        settings->data_bitrate = got.data_bitrate;
        settings->data_sample_point = got.data_sample_point;
        settings->restart_ms = got.restart_ms;
        return TW_STATUS_SUCCESS;
    });
}

Ttw_status tw_set_can_settings(uint16_t device, uint16_t interface_, const Ttw_can_settings *settings)
{
    return guarded([&]() -> Ttw_status {
        // Checked first because the fields are read from the caller's memory just below.
        if (!record_fits(settings))
            return TW_STATUS_INVALID_ARGUMENT;
        Request req = request(Operation::set_can_settings, device, interface_);
        // The values are matched by position, so their order must follow the declaration of the
        // fields in the request's record.
        req.can = {settings->bitrate, settings->sample_point, settings->data_bitrate, settings->data_sample_point,
                   settings->restart_ms};
        Reply reply;
        return service_connection().call(req, reply);
    });
}

Ttw_status tw_get_can_bus_state(uint16_t device, uint16_t interface_, Ttw_can_bus_state *state)
{
    return guarded([&]() -> Ttw_status {
        if (!record_fits(state))
            return TW_STATUS_INVALID_ARGUMENT;
        Reply reply;
        const Ttw_status status =
            service_connection().call(request(Operation::get_can_bus_state, device, interface_), reply);
        if (status != TW_STATUS_SUCCESS)
            return status;
        // As with the settings, only the result fields are written and struct_size is left alone.
        state->state = reply.can_bus_state.state;
        state->tx_errors = reply.can_bus_state.tx_errors;
        state->rx_errors = reply.can_bus_state.rx_errors;
        return TW_STATUS_SUCCESS;
    });
}

Ttw_status tw_get_eth_diagnostics(uint16_t device, uint16_t interface_, Ttw_eth_diagnostics *diagnostics)
{
    return guarded([&]() -> Ttw_status {
        if (!record_fits(diagnostics))
            return TW_STATUS_INVALID_ARGUMENT;
        Reply reply;
        const Ttw_status status =
            service_connection().call(request(Operation::get_eth_diagnostics, device, interface_), reply);
        if (status != TW_STATUS_SUCCESS)
            return status;
        const EthDiagnostics &got = reply.eth_diagnostics;
        diagnostics->sqi_valid = got.sqi ? 1 : 0;
        diagnostics->sqi = got.sqi ? got.sqi->value : 0;
        diagnostics->sqi_max = got.sqi ? got.sqi->max : 0;
        diagnostics->link_down_valid = got.link_down ? 1 : 0;
        diagnostics->link_down_state = got.link_down ? got.link_down->state : 0;
        diagnostics->link_down_substate = got.link_down ? got.link_down->substate : 0;
        diagnostics->link_down_count_valid = got.link_down_count ? 1 : 0;
        diagnostics->link_down_count = got.link_down_count.value_or(0);
        return TW_STATUS_SUCCESS;
    });
}

Ttw_status tw_start_cable_test(uint16_t device, uint16_t interface_)
{
    return call_plain(request(Operation::start_cable_test, device, interface_));
}

Ttw_status tw_get_cable_test_result(uint16_t device, uint16_t interface_, Ttw_cable_test_result *result)
{
    return guarded([&]() -> Ttw_status {
        if (!record_fits(result))
            return TW_STATUS_INVALID_ARGUMENT;
        Reply reply;
        const Ttw_status status =
            service_connection().call(request(Operation::get_cable_test_result, device, interface_), reply);
        if (status != TW_STATUS_SUCCESS)
            return status;
        const CableTestReport &got = reply.cable_test;
        result->state = static_cast<Ttw_cable_test_state>(got.state);
        result->pair_count = static_cast<uint8_t>(got.pairs.size());  // the decoder holds it to 4
        for (size_t i = 0; i < got.pairs.size(); ++i) {
            result->pairs[i].pair = got.pairs[i].pair;
            result->pairs[i].result = static_cast<Ttw_cable_pair_result>(got.pairs[i].result);
            result->pairs[i].fault_length_valid = got.pairs[i].fault_length_cm ? 1 : 0;
            result->pairs[i].fault_length_cm = got.pairs[i].fault_length_cm.value_or(0);
        }
        return TW_STATUS_SUCCESS;
    });
}

Ttw_status tw_get_plca_settings(uint16_t device, uint16_t interface_, Ttw_plca_settings *settings)
{
    return guarded([&]() -> Ttw_status {
        if (!record_fits(settings))
            return TW_STATUS_INVALID_ARGUMENT;
        Reply reply;
        const Ttw_status status =
            service_connection().call(request(Operation::get_plca_settings, device, interface_), reply);
        if (status != TW_STATUS_SUCCESS)
            return status;
        const PlcaReading &got = reply.plca;
        settings->enabled = got.settings.enabled ? 1 : 0;
        settings->node_id = got.settings.node_id;
        settings->node_count = got.settings.node_count;
        settings->to_timer = got.settings.to_timer;
        settings->burst_count = got.settings.burst_count;
        settings->burst_timer = got.settings.burst_timer;
        settings->status_up = got.status_up ? 1 : 0;
        settings->on_segment = got.segment_problems ? 1 : 0;
        copy_problems(got.segment_problems.value_or(std::vector<std::string>{}), settings->segment_problems,
                      sizeof settings->segment_problems);
        return TW_STATUS_SUCCESS;
    });
}

Ttw_status tw_set_plca_settings(uint16_t device, uint16_t interface_, const Ttw_plca_settings *settings)
{
    return guarded([&]() -> Ttw_status {
        if (!record_fits(settings))
            return TW_STATUS_INVALID_ARGUMENT;
        Request req = request(Operation::set_plca_settings, device, interface_);
        // Any non-zero byte means on, as C callers write it.
        req.plca = {settings->enabled != 0,   settings->node_id,     settings->node_count,
                    settings->to_timer,       settings->burst_count, settings->burst_timer};
        Reply reply;
        return service_connection().call(req, reply);
    });
}

Ttw_status tw_get_last_refusal_reason(char *buffer, uint64_t buffer_size)
{
    // Not through guarded(), which empties the reason first.
    if (!buffer)
        return TW_STATUS_INVALID_ARGUMENT;
    // Reading does not empty the reason, so a caller told BUFFER_TOO_SMALL can ask again with a
    // larger buffer, as long as no call through guarded() comes in between.
    return copy_text(calling_thread_refusal(), buffer, buffer_size);
}

Ttw_status tw_subscribe_changes(int *fd)
{
    return guarded([&]() -> Ttw_status {
        ServiceEndpoint endpoint;
        std::chrono::milliseconds timeout{};
        if (!service_connection().settings(endpoint, timeout))
            return TW_STATUS_INVALID_USAGE;
        int subscribed_fd = -1;
        const Ttw_status status = change_subscription().subscribe(endpoint, timeout, subscribed_fd);
        if (status == TW_STATUS_SUCCESS && fd)
            *fd = subscribed_fd;
        return status;
    });
}

Ttw_status tw_read_change(Ttw_change *change, uint32_t timeout_ms)
{
    return guarded([&]() -> Ttw_status {
        if (!record_fits(change))
            return TW_STATUS_INVALID_ARGUMENT;
        return change_subscription().read(*change, std::chrono::milliseconds(timeout_ms));
    });
}

void tw_unsubscribe_changes(void)
{
    // Not through guarded(), so a refusal reason left by an earlier call is not emptied here.
    change_subscription().unsubscribe();
}

Ttw_status tw_get_service_socket(uint16_t index, char *buffer, uint64_t buffer_size)
{
    // Not through guarded(): it reads only the environment, initialised or not.
    const std::vector<std::string> candidates = protocol::client_socket_candidates(
        std::getenv("PELLION_SERVICE_SOCKET"), std::getenv("XDG_RUNTIME_DIR"), ::getuid());
    if (!buffer || index >= candidates.size())
        return TW_STATUS_INVALID_ARGUMENT;
    return copy_text(candidates[index], buffer, buffer_size);
}

Ttw_status tw_take_snapshot(void)
{
    return guarded([] { return service_connection().take_snapshot(); });
}

void tw_drop_snapshot(void)
{
    service_connection().drop_snapshot();
}

} // extern "C"
