/*
 * Runs one request from lookup to finished reply. The operation's layout tells whether a device
 * must be located first; the switch then calls one backend method, which writes its result
 * straight into the reply. A successful set hands its change to the caller, and a failure is
 * stripped down to operation, status and reason.
 */
#include "server/request_handler.h"

#include <cstring>

#include "devices/refusal_reason.h"
#include "protocol/operation.h"

using protocol::Operation;

namespace {

// The request fields of `op`: a request that names a device has the
// numbering find the backend that holds it.
uint8_t request_fields(Operation op)
{
    // An operation without a layout gives 0, so no device is looked up and the switch ends in its
    // default case.
    const auto layout = protocol::layout_of(static_cast<uint8_t>(op));
    return layout ? layout->request_fields : 0;
}

} // namespace

protocol::Reply handle_request(DeviceNumbering &devices, const protocol::Request &request,
                               std::optional<AppliedChange> &change)
{
    AppliedChange applied;
    take_refusal();  // a reason left over from a request that was not refused
    protocol::Reply reply;
    reply.op = request.op;
    // Stays null unless the layout has field_device. Each case below that uses `backend` depends
    // on its operation having that flag.
    DeviceBackend *backend = nullptr;
    uint16_t d = 0;
    const uint8_t fields = request_fields(request.op);
    if (fields & protocol::field_device) {
        // Requests that name an interface take the stricter lookup, which also refuses when the
        // device's interfaces have changed since the client's scan.
        reply.status = (fields & protocol::field_interface) ? devices.locate_interface(request.device, backend, d)
                                                            : devices.locate(request.device, backend, d);
        if (reply.status != TW_STATUS_SUCCESS)
            return reply;
    }
    const uint16_t i = request.interface_;
    switch (request.op) {
    // Goes to the client's own numbering rather than to one backend, since it renumbers the
    // devices of them all.
    case Operation::scan_for_devices: reply.status = devices.scan(reply.value16); break;
    case Operation::get_num_interfaces: reply.status = backend->num_interfaces(d, reply.value16); break;
    case Operation::get_device_name: reply.status = backend->device_name(d, reply.text); break;
    case Operation::get_interface_name: reply.status = backend->interface_name(d, i, reply.text); break;
    case Operation::get_firmware_version: reply.status = backend->firmware_version(d, reply.text); break;
    case Operation::set_device_name: reply.status = backend->set_device_name(d, request.text, applied); break;
    case Operation::set_interface_name:
        reply.status = backend->set_interface_name(d, i, request.text, applied);
        break;
    case Operation::get_serial_number: reply.status = backend->serial_number(d, reply.value64); break;
    case Operation::get_firmware_ean: reply.status = backend->firmware_ean(d, reply.value64); break;
    case Operation::get_hardware_ean: reply.status = backend->hardware_ean(d, reply.value64); break;
    // The backend fills a local struct whose bytes are then copied into the reply's byte array.
    // The copy is made on failure too, and the clearing below wipes it.
    case Operation::get_interface_status: {
        Ttw_interface_status status{};
        reply.status = backend->interface_status(d, i, status);
        std::memcpy(reply.interface_status.data(), &status, sizeof status);
        break;
    }
    case Operation::get_eth_interface_mode: reply.status = backend->eth_interface_mode(d, i, reply.value16); break;
    case Operation::set_eth_interface_mode:
        reply.status = backend->set_eth_interface_mode(d, i, request.mode, applied);
        break;
    case Operation::get_can_settings: reply.status = backend->can_settings(d, i, reply.can_settings); break;
    case Operation::set_can_settings:
        reply.status = backend->set_can_settings(d, i, request.can, applied);
        break;
    case Operation::get_can_bus_state: reply.status = backend->can_bus_state(d, i, reply.can_bus_state); break;
    case Operation::identify_device: reply.status = backend->identify_device(d); break;
    case Operation::identify_interface: reply.status = backend->identify_interface(d, i); break;
    default: reply.status = TW_STATUS_NOT_IMPLEMENTED; break;  // a newer client's operation
    }
    // A new set operation must be added here as well as to the switch. Otherwise its change never
    // reaches the caller, and the reply would not wait for the write.
    const bool is_set = request.op == Operation::set_device_name || request.op == Operation::set_interface_name ||
                        request.op == Operation::set_eth_interface_mode || request.op == Operation::set_can_settings;
    // In all other cases `change` keeps what the caller passed in.
    if (is_set && reply.status == TW_STATUS_SUCCESS)
        change = std::move(applied);
    // A failed reply carries no result, but the reason when there is one;
    // clear any half-filled result.
    if (reply.status != TW_STATUS_SUCCESS) {
        // Saved first, because assigning a fresh Reply wipes them. If a backend wrote a count of 3
        // and then failed, the 3 is dropped while the status survives.
        const Operation op = reply.op;
        const Ttw_status status = reply.status;
        reply = protocol::Reply{};
        reply.op = op;
        reply.status = status;
        reply.reason = take_refusal();
        // Cut to the limit for text: a reason 5 bytes too long loses its last 5 bytes.
        if (reply.reason.size() > protocol::kMaxTextSize)
            reply.reason.resize(protocol::kMaxTextSize);
    }
    return reply;
}
