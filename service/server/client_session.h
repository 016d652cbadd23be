// The conversation with one connected client, free of sockets: bytes come in,
// reply bytes go out. Enforces the handshake (Hello first, once) and closes the
// conversation on any malformed frame. A set that was carried out holds its
// reply, and the requests after it, until the write path answers it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "devices/device_backend.h"
#include "devices/fault_injection.h"
#include "protocol/messages.h"
#include "protocol/messages.h"
#include "server/device_numbering.h"

class ClientSession {
public:
    enum class Outcome {
        open,            // keep serving
        close_after_send // send what is in `output`, then close
    };

    // The client numbers the devices of `backends` by its own scans.
    ClientSession(DeviceBackends backends, uint16_t min_client_version, std::string label);

    // Handles up to `max_frames` complete frames from the front of `input`
    // (consumed bytes are erased), appending the replies to `output`. A partial
    // frame stays in `input` until more bytes arrive.
    Outcome process(std::vector<uint8_t> &input, std::vector<uint8_t> &output, size_t max_frames);

    // Faults to inject from now on; nullptr (the default) for none. The
    // injection outlives the session.
    void use_faults(const FaultInjection *faults) { faults_ = faults; }
    // Answer as a service of protocol `version` (at most the current one), as
    // an older service would: set before the hello.
    void serve_as_version(uint16_t version) { served_version_ = version; }
    // How long the replies just produced must be held back (injected delay);
    // zero when they can go at once. Reading it resets it.
    std::chrono::milliseconds take_delay() { return std::exchange(delay_, std::chrono::milliseconds(0)); }

    // The change a set just carried out, to be made durable; taking it leaves
    // the session waiting for answer_write().
    std::optional<AppliedChange> take_change() { return std::exchange(change_, std::nullopt); }
    // Whether a request since the last call began something that changes by
    // itself with nothing to make durable (a cable test). Reading it resets it.
    bool take_started_change() { return std::exchange(started_change_, false); }
    // True while a set's reply waits: process() handles nothing meanwhile.
    bool waiting_for_write() const { return waiting_op_.has_value(); }
    // Appends the waiting set's reply with `outcome` to `output`.
    void answer_write(const ::Outcome &outcome, std::vector<uint8_t> &output);

    // True once the client's Hello was taken.
    bool greeted() const { return greeted_; }

    // True once the client asked for change events (operation 19): the server
    // then sends it an Event for every change it sees.
    bool subscribed() const { return subscribed_; }
    // Appends `event` for the client to `output`.
    static void add_event(const protocol::Event &event, std::vector<uint8_t> &output);

    // True when `input` holds at least one more complete (or malformed) frame.
    static bool has_frame(const std::vector<uint8_t> &input);

private:
    Outcome handle_payload(std::span<const uint8_t> payload, std::vector<uint8_t> &output);
    // Appends the reply in the form the client's protocol version reads.
    void add_reply(protocol::Reply reply, std::vector<uint8_t> &output) const;
    // The snapshot's Reply frames (client_session_snapshot.cpp).
    void add_snapshot(std::vector<uint8_t> &output);

    DeviceNumbering devices_;
    uint16_t min_client_version_;
    std::string label_;
    bool greeted_ = false;
    uint16_t client_version_ = 0;  // the version both speak: the client's from its Hello, or ours if older
    uint16_t served_version_ = protocol::kProtocolVersion;
    bool subscribed_ = false;
    const FaultInjection *faults_ = nullptr;
    uint32_t answered_ = 0;  // requests answered on this connection
    std::chrono::milliseconds delay_{0};
    std::optional<AppliedChange> change_;
    bool started_change_ = false;
    std::optional<protocol::Operation> waiting_op_;  // the set whose reply waits
};
