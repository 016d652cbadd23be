#include "server/request_handler.h"

#include <cstring>

#include "protocol/operation.h"

using protocol::Operation;

namespace {

// The request fields of `op`: a request that names a device has the
// numbering find the backend that holds it.
uint8_t request_fields(Operation op)
{
    const auto layout = protocol::layout_of(static_cast<uint8_t>(op));
    return layout ? layout->request_fields : 0;
}

} // namespace

protocol::Reply handle_request(DeviceNumbering &devices, const protocol::Request &request,
                               std::optional<AppliedChange> &change)
{
    AppliedChange applied;
    protocol::Reply reply;
    reply.op = request.op;
    DeviceBackend *backend = nullptr;
    uint16_t d = 0;
    const uint8_t fields = request_fields(request.op);
    if (fields & protocol::field_device) {
        const Ttw_status found = (fields & protocol::field_interface)
                                     ? devices.locate_interface(request.device, backend, d)
                                     : devices.locate(request.device, backend, d);
        if (found != TW_STATUS_SUCCESS)
            return reply_of(request.op, found);
    }
    const uint16_t i = request.interface_;
    Outcome outcome;
    switch (request.op) {
    case Operation::scan_for_devices: outcome = devices.scan(reply.value16); break;
    case Operation::get_num_interfaces: outcome = backend->num_interfaces(d, reply.value16); break;
    case Operation::get_device_name: outcome = backend->device_name(d, reply.text); break;
    case Operation::get_interface_name: outcome = backend->interface_name(d, i, reply.text); break;
    case Operation::get_firmware_version: outcome = backend->firmware_version(d, reply.text); break;
    case Operation::set_device_name: outcome = backend->set_device_name(d, request.text, applied); break;
    case Operation::set_interface_name:
        outcome = backend->set_interface_name(d, i, request.text, applied);
        break;
    case Operation::get_serial_number: outcome = backend->serial_number(d, reply.value64); break;
    case Operation::get_firmware_ean: outcome = backend->firmware_ean(d, reply.value64); break;
    case Operation::get_hardware_ean: outcome = backend->hardware_ean(d, reply.value64); break;
    case Operation::get_interface_status: {
        Ttw_interface_status status{};
        outcome = backend->interface_status(d, i, status);
        std::memcpy(reply.interface_status.data(), &status, sizeof status);
        break;
    }
    case Operation::get_eth_interface_mode: outcome = backend->eth_interface_mode(d, i, reply.value16); break;
    case Operation::set_eth_interface_mode:
        outcome = backend->set_eth_interface_mode(d, i, request.mode, applied);
        break;
    case Operation::get_can_settings: outcome = backend->can_settings(d, i, reply.can_settings); break;
    case Operation::set_can_settings:
        outcome = backend->set_can_settings(d, i, request.can, applied);
        break;
    case Operation::get_can_bus_state: outcome = backend->can_bus_state(d, i, reply.can_bus_state); break;
    case Operation::identify_device: outcome = backend->identify_device(d); break;
    case Operation::identify_interface: outcome = backend->identify_interface(d, i); break;
    default: outcome = TW_STATUS_NOT_IMPLEMENTED; break;  // a newer client's operation
    }
    const bool is_set = request.op == Operation::set_device_name || request.op == Operation::set_interface_name ||
                        request.op == Operation::set_eth_interface_mode || request.op == Operation::set_can_settings;
    // A failed reply carries no half-filled result.
    if (outcome.failed())
        return reply_of(request.op, outcome);
    if (is_set)
        change = std::move(applied);
    return reply;
}

protocol::Reply reply_of(Operation op, const Outcome &outcome)
{
    protocol::Reply reply;
    reply.op = op;
    reply.status = outcome.status;
    if (outcome.failed())
        reply.reason = outcome.reason.substr(0, protocol::kMaxTextSize);
    return reply;
}
