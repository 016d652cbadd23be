// The operations a request can ask for, one per library function that talks to
// the service, with the fields each request carries and the result each reply
// carries on success.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace protocol {

// Request fields, in this order on the wire when present.
enum RequestField : uint8_t {
    field_device = 0x01,     // u16
    field_interface = 0x02,  // u16
    field_mode = 0x04,       // u16
    field_text = 0x08,       // u16 length + UTF-8 bytes
    field_can_settings = 0x10,  // the 16-byte CAN settings record
    field_plca_settings = 0x20, // the 21-byte PLCA settings record
};
inline constexpr uint8_t fields_none = 0;
inline constexpr uint8_t fields_d = field_device;
inline constexpr uint8_t fields_di = field_device | field_interface;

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
    eth_diagnostics,  // the 15-byte diagnostics record
    cable_test,       // state, pair count, 6 bytes per pair
    plca,             // PLCA settings record, status, segment findings
};

// The one list of operations; everything about them is made from it. Columns:
// the name (the library function is "tw_" and the name), the code on the
// wire, the protocol version that brought it (a client sends it only to a
// service of that version or later), the request fields, the result, whether
// it changes something (a set: its reply waits until the change is durable),
// and who in the service answers it with which call: a backend (`backend`,
// the DeviceBackend call), the client's device numbering (`numbering`), or
// the client's session itself (`session`).
//
// subscribe_changes: after its success reply the connection also carries
// Event messages, one per change the service sees. take_snapshot: every read of
// the bench in one answer (snapshot.h), carried by several Reply frames.
#define PROTOCOL_OPERATIONS(X)                                                                               \
    X(scan_for_devices, 1, 1, fields_none, u16, false, numbering, scan)                                      \
    X(get_num_interfaces, 2, 1, fields_d, u16, false, backend, num_interfaces)                               \
    X(get_device_name, 3, 1, fields_d, text, false, backend, device_name)                                    \
    X(get_interface_name, 4, 1, fields_di, text, false, backend, interface_name)                             \
    X(get_firmware_version, 5, 1, fields_d, text, false, backend, firmware_version)                          \
    X(set_device_name, 6, 1, fields_d | field_text, none, true, backend, set_device_name)                     \
    X(set_interface_name, 7, 1, fields_di | field_text, none, true, backend, set_interface_name)              \
    X(get_serial_number, 8, 1, fields_d, u64, false, backend, serial_number)                                  \
    X(get_firmware_ean, 9, 1, fields_d, u64, false, backend, firmware_ean)                                    \
    X(get_hardware_ean, 10, 1, fields_d, u64, false, backend, hardware_ean)                                   \
    X(get_interface_status, 11, 1, fields_di, interface_status, false, backend, interface_status)             \
    X(get_eth_interface_mode, 12, 1, fields_di, u16, false, backend, eth_interface_mode)                      \
    X(set_eth_interface_mode, 13, 1, fields_di | field_mode, none, true, backend, set_eth_interface_mode)     \
    X(identify_device, 14, 1, fields_d, none, false, backend, identify_device)                                \
    X(identify_interface, 15, 1, fields_di, none, false, backend, identify_interface)                         \
    X(get_can_settings, 16, 2, fields_di, can_settings, false, backend, can_settings)                         \
    X(set_can_settings, 17, 2, fields_di | field_can_settings, none, true, backend, set_can_settings)         \
    X(get_can_bus_state, 18, 2, fields_di, can_bus_state, false, backend, can_bus_state)                      \
    X(subscribe_changes, 19, 2, fields_none, none, false, session, subscribe)                                \
    X(take_snapshot, 20, 3, fields_none, chunk, false, session, snapshot)                                    \
    X(restart_can, 21, 3, fields_di, none, false, backend, restart_can)                                       \
    X(get_eth_diagnostics, 22, 3, fields_di, eth_diagnostics, false, backend, eth_diagnostics)                \
    X(start_cable_test, 23, 3, fields_di, none, false, backend, start_cable_test)                             \
    X(get_cable_test_result, 24, 3, fields_di, cable_test, false, backend, cable_test_result)                 \
    X(get_plca_settings, 25, 3, fields_di, plca, false, backend, plca_settings)                               \
    X(set_plca_settings, 26, 3, fields_di | field_plca_settings, none, true, backend, set_plca_settings)

enum class Operation : uint8_t {
#define PROTOCOL_OPERATION_ENUM(name, code, ...) name = code,
    PROTOCOL_OPERATIONS(PROTOCOL_OPERATION_ENUM)
#undef PROTOCOL_OPERATION_ENUM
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

// Whether the operation changes something (its reply waits until the change is durable).
bool is_set(Operation op);

} // namespace protocol
