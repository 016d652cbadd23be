// The conversation with one connected client, free of sockets: bytes come in,
// reply bytes go out. Enforces the handshake (Hello first, once) and closes the
// conversation on any malformed frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device_backend.h"

class ClientSession {
public:
    enum class Outcome {
        open,            // keep serving
        close_after_send // send what is in `output`, then close
    };

    ClientSession(DeviceBackend &backend, uint16_t min_client_version, std::string label);

    // Handles up to `max_frames` complete frames from the front of `input`
    // (consumed bytes are erased), appending the replies to `output`. A partial
    // frame stays in `input` until more bytes arrive.
    Outcome process(std::vector<uint8_t> &input, std::vector<uint8_t> &output, size_t max_frames);

    // True when `input` holds at least one more complete (or malformed) frame.
    static bool has_frame(const std::vector<uint8_t> &input);

private:
    Outcome handle_payload(std::span<const uint8_t> payload, std::vector<uint8_t> &output);

    DeviceBackend &backend_;
    uint16_t min_client_version_;
    std::string label_;
    bool greeted_ = false;
};
