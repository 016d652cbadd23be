// The library's one piece of state: initialised or not, the connection to the
// service, and when it may next try to reach an unreachable service. Turns a
// request into a reply within the call's deadline.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "held_snapshot.h"
#include "message_channel.h"
#include "protocol/messages.h"

class ServiceConnection {
public:
    // Prepares the library and tries to connect. Stays initialised whatever
    // the connection attempt returns.
    Ttw_status init();
    // Closes the connection and forgets everything; harmless when repeated.
    void shutdown();

    // One request and its reply. Fails with TW_STATUS_INVALID_USAGE before init
    // or after shutdown, with TW_STATUS_NOT_IMPLEMENTED for an operation newer
    // than the service's protocol version; otherwise the status of the
    // transport or the service.
    // `reply` is valid when the status is 0.
    Ttw_status call(const protocol::Request &request, protocol::Reply &reply);

    // Takes a snapshot of the bench and holds it: until drop_snapshot, a
    // write or shutdown, the reads it covers are answered from it.
    // NOT_IMPLEMENTED from a service older than protocol 3 (nothing is held).
    Ttw_status take_snapshot();
    void drop_snapshot();

    // Where the service is and how long a call may take; false before init
    // or after shutdown.
    bool settings(ServiceEndpoint &endpoint, std::chrono::milliseconds &call_timeout);

private:
    // Opens the channel unless it is open and fit; honours the hold-off.
    Ttw_status ensure_connected(const Deadline &deadline);
    // Applies the failure policy to a finished call's status.
    Ttw_status settle(Ttw_status status);

    std::mutex mutex_;
    bool initialised_ = false;
    ServiceEndpoint endpoint_;
    std::chrono::milliseconds call_timeout_{2000};
    MessageChannel channel_;
    std::chrono::steady_clock::time_point retry_at_{};
    Ttw_status last_failure_ = TW_STATUS_SUCCESS;
    std::string last_failure_text_;  // over ssh: why, repeated while holding off
    std::optional<HeldSnapshot> snapshot_;
};

// Setting up a connection to a remote bench (ssh's own handshake, a login)
// may take longer than one call's deadline; it gets at least this long.
inline constexpr std::chrono::milliseconds kRemoteOpenTimeout{15000};

// The process's one connection.
ServiceConnection &service_connection();
