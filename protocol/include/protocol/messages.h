// The five messages of the protocol and their payload encoding. A connection
// opens with Hello / HelloReply; after that every library call is one Request
// answered by one Reply. Pure: no sockets, no clocks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "protocol/operation.h"
#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/t1_readings.h"
#include "tidewell/types.h"

namespace protocol {

// Raised when a message or an operation is added or changes; see README.md for the rule.
inline constexpr uint16_t kProtocolVersion = 3;
// The oldest client version a service serves unless told otherwise: every
// version so far only added to the one before.
inline constexpr uint16_t kOldestClientVersion = 1;
// The first version whose failed replies carry a reason and which may subscribe.
inline constexpr uint16_t kReasonsAndEventsVersion = 2;
// The first version with the snapshot (Operation::take_snapshot).
inline constexpr uint16_t kSnapshotVersion = 3;
// The most bytes one chunk Reply carries, so that its frame stays in the limit.
inline constexpr size_t kMaxChunkSize = 4000;
// "PLNV": tells a stray connection from a client at the first bytes.
inline constexpr std::array<uint8_t, 4> kHelloMagic{'P', 'L', 'N', 'V'};
// Longest text field; names are shorter, but the service wants to see an
// overlong name in order to refuse it precisely.
inline constexpr size_t kMaxTextSize = 1024;

enum class MessageKind : uint8_t { hello = 1, hello_reply = 2, request = 3, reply = 4, event = 5 };

struct Hello {
    uint16_t client_version = kProtocolVersion;
    bool operator==(const Hello &) const = default;
};

struct HelloReply {
    Ttw_status status = TW_STATUS_SUCCESS;  // non-zero: the service closes the connection
    uint16_t service_version = kProtocolVersion;
    uint16_t min_client_version = kOldestClientVersion;
    // With a refusal, why, for people ("this service serves uid 0 and group
    // pellion only"); sent only with a non-zero status.
    std::string reason;
    bool operator==(const HelloReply &) const = default;
};

struct Request {
    Operation op = Operation::scan_for_devices;
    uint16_t device = 0;      // sent when the operation has field_device
    uint16_t interface_ = 0;  // field_interface
    uint16_t mode = 0;        // field_mode
    std::string text;         // field_text
    CanSettings can{};        // field_can_settings
    PlcaSettings plca{};      // field_plca_settings
    bool operator==(const Request &) const = default;
};

struct Reply {
    Operation op = Operation::scan_for_devices;
    Ttw_status status = TW_STATUS_SUCCESS;
    // On success, the one result the operation's layout names:
    uint16_t value16 = 0;                        // ResultKind::u16
    uint64_t value64 = 0;                        // ResultKind::u64
    std::string text;                            // ResultKind::text
    std::array<uint8_t, 7> interface_status{};   // ResultKind::interface_status
    CanSettings can_settings;                    // ResultKind::can_settings
    CanBusState can_bus_state;                   // ResultKind::can_bus_state
    std::vector<uint8_t> chunk;                  // ResultKind::chunk: part of a longer answer,
    bool more = false;                           // and whether another Reply continues it
    EthDiagnostics eth_diagnostics;              // ResultKind::eth_diagnostics
    CableTestReport cable_test;                  // ResultKind::cable_test
    PlcaReading plca;                            // ResultKind::plca
    // On failure, why, in a few words for people (version 2; empty: none given).
    std::string reason;
    bool operator==(const Reply &) const = default;
};

// A change the service saw, sent unasked on a subscribed connection.
struct Event {
    Ttw_change_kind change = TW_CHANGE_DEVICE_APPEARED;
    uint64_t serial = 0;                  // of the device
    uint16_t interface_ = TW_NO_INTERFACE;  // TW_NO_INTERFACE: the device itself
    bool operator==(const Event &) const = default;
};

using Message = std::variant<Hello, HelloReply, Request, Reply, Event>;

// The payload of a frame for the message (not yet framed).
std::vector<uint8_t> encode_message(const Message &message);

// Decodes one frame payload. Nothing for an unknown kind, a field cut short, a
// text above kMaxTextSize, a wrong magic or trailing bytes. A Request with an
// operation code this side does not know decodes to that code with its body
// skipped, so the service can refuse it with a status; a Reply with one decodes
// only when it failed (it carries no result then).
std::optional<Message> decode_message(std::span<const uint8_t> payload);

// Framed encoding, ready to send.
std::vector<uint8_t> encode_framed(const Message &message);

} // namespace protocol
