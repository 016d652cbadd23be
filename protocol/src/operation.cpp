#include "protocol/operation.h"

namespace protocol {

std::optional<OperationLayout> layout_of(uint8_t code)
{
    constexpr uint8_t d = field_device;
    constexpr uint8_t di = field_device | field_interface;
    switch (static_cast<Operation>(code)) {
    case Operation::scan_for_devices: return OperationLayout{0, ResultKind::u16};
    case Operation::get_num_interfaces: return OperationLayout{d, ResultKind::u16};
    case Operation::get_device_name: return OperationLayout{d, ResultKind::text};
    case Operation::get_interface_name: return OperationLayout{di, ResultKind::text};
    case Operation::get_firmware_version: return OperationLayout{d, ResultKind::text};
    case Operation::set_device_name: return OperationLayout{d | field_text, ResultKind::none};
    case Operation::set_interface_name: return OperationLayout{di | field_text, ResultKind::none};
    case Operation::get_serial_number: return OperationLayout{d, ResultKind::u64};
    case Operation::get_firmware_ean: return OperationLayout{d, ResultKind::u64};
    case Operation::get_hardware_ean: return OperationLayout{d, ResultKind::u64};
    case Operation::get_interface_status: return OperationLayout{di, ResultKind::interface_status};
    case Operation::get_eth_interface_mode: return OperationLayout{di, ResultKind::u16};
    case Operation::set_eth_interface_mode: return OperationLayout{di | field_mode, ResultKind::none};
    case Operation::identify_device: return OperationLayout{d, ResultKind::none};
    case Operation::identify_interface: return OperationLayout{di, ResultKind::none};
    case Operation::get_can_settings: return OperationLayout{di, ResultKind::can_settings};
    case Operation::set_can_settings: return OperationLayout{di | field_can_settings, ResultKind::none};
    case Operation::get_can_bus_state: return OperationLayout{di, ResultKind::can_bus_state};
    case Operation::subscribe_changes: return OperationLayout{0, ResultKind::none};
    case Operation::get_snapshot: return OperationLayout{0, ResultKind::chunk};
    }
    return std::nullopt;
}

std::string_view operation_name(Operation op)
{
    switch (op) {
    case Operation::scan_for_devices: return "tw_scan_for_devices";
    case Operation::get_num_interfaces: return "tw_get_num_interfaces";
    case Operation::get_device_name: return "tw_get_device_name";
    case Operation::get_interface_name: return "tw_get_interface_name";
    case Operation::get_firmware_version: return "tw_get_firmware_version";
    case Operation::set_device_name: return "tw_set_device_name";
    case Operation::set_interface_name: return "tw_set_interface_name";
    case Operation::get_serial_number: return "tw_get_serial_number";
    case Operation::get_firmware_ean: return "tw_get_firmware_ean";
    case Operation::get_hardware_ean: return "tw_get_hardware_ean";
    case Operation::get_interface_status: return "tw_get_interface_status";
    case Operation::get_eth_interface_mode: return "tw_get_eth_interface_mode";
    case Operation::set_eth_interface_mode: return "tw_set_eth_interface_mode";
    case Operation::identify_device: return "tw_identify_device";
    case Operation::identify_interface: return "tw_identify_interface";
    case Operation::get_can_settings: return "tw_get_can_settings";
    case Operation::set_can_settings: return "tw_set_can_settings";
    case Operation::get_can_bus_state: return "tw_get_can_bus_state";
    case Operation::subscribe_changes: return "tw_subscribe_changes";
    case Operation::get_snapshot: return "tw_take_snapshot";
    }
    return "unknown operation";
}

uint16_t operation_version(Operation op)
{
    if (op == Operation::get_snapshot)
        return 3;
    return static_cast<uint8_t>(op) >= static_cast<uint8_t>(Operation::get_can_settings) ? 2 : 1;
}

} // namespace protocol
