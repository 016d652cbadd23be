// The operations a request can ask for, one per library function that talks to
// the service, with the fields each request carries and the result each reply
// carries on success.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace protocol {

enum class Operation : uint8_t {
    scan_for_devices = 1,
    get_num_interfaces = 2,
    get_device_name = 3,
    get_interface_name = 4,
    get_firmware_version = 5,
    set_device_name = 6,
    set_interface_name = 7,
    get_serial_number = 8,
    get_firmware_ean = 9,
    get_hardware_ean = 10,
    get_interface_status = 11,
    get_eth_interface_mode = 12,
    set_eth_interface_mode = 13,
    identify_device = 14,
    identify_interface = 15,
    // Protocol version 2:
    get_can_settings = 16,
    set_can_settings = 17,
    get_can_bus_state = 18,
    // Version 2: after its success reply the connection also carries Event
    // messages, one per change the service sees.
    subscribe_changes = 19,
    // Protocol version 3: every read of the bench in one answer (snapshot.h),
    // carried by several Reply frames.
    get_snapshot = 20,
};

// Request fields, in this order on the wire when present.
enum RequestField : uint8_t {
    field_device = 0x01,     // u16
    field_interface = 0x02,  // u16
    field_mode = 0x04,       // u16
    field_text = 0x08,       // u16 length + UTF-8 bytes
    field_can_settings = 0x10,  // the 16-byte CAN settings record
};

// What a successful reply carries after its status.
enum class ResultKind : uint8_t {
    none,
    u16,              // a count or a mode word
    u64,              // a serial number or an EAN
    text,             // u16 length + UTF-8 bytes
    interface_status, // the 7-byte interface status record
    can_settings,     // the 16-byte CAN settings record
    can_bus_state,    // the 5-byte CAN bus state record
    chunk,            // u8 more (1: another Reply frame follows), u16 length, bytes
};

struct OperationLayout {
    uint8_t request_fields = 0;
    ResultKind result = ResultKind::none;
};

// The layout of a known operation code; nothing for an unknown one.
std::optional<OperationLayout> layout_of(uint8_t code);

// The library function name of an operation, e.g. "tw_get_device_name".
std::string_view operation_name(Operation op);

// The protocol version that brought the operation: a client sends it only to a
// service of that version or later.
uint16_t operation_version(Operation op);

} // namespace protocol
