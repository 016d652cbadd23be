#include "service_connection.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "failure_policy.h"
#include "refusal_reason.h"

namespace {

constexpr std::chrono::milliseconds kDefaultCallTimeout{2000};
// "About once a second": a little under, so a caller that retries every
// second (the window's empty-tree refresh) gets a real attempt each time.
constexpr std::chrono::milliseconds kReconnectHoldOff{900};
// A remote bench that cannot be reached costs a whole ssh attempt (up to its
// connect timeout) each time: a window retrying every second while its tree is
// empty would hardly ever answer. Between attempts, calls fail at once.
constexpr std::chrono::milliseconds kRemoteReconnectHoldOff{5000};

std::chrono::milliseconds call_timeout_from_environment()
{
    const char *text = std::getenv("PELLION_CALL_TIMEOUT_MS");
    if (!text || !*text)
        return kDefaultCallTimeout;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Trailing characters, zero, negative numbers and values above 600000 fall back to the
    // default: "1500" gives 1500 ms, "1500ms" gives 2000 ms.
    if (*end != '\0' || value <= 0 || value > 600000)
        return kDefaultCallTimeout;
    return std::chrono::milliseconds(value);
}

} // namespace

ServiceConnection &service_connection()
{
    // Built on first use; the language makes this initialisation safe when several threads arrive
    // together.
    static ServiceConnection connection;
    return connection;
}

bool ServiceConnection::settings(ServiceEndpoint &endpoint, std::chrono::milliseconds &call_timeout)
{
    std::lock_guard lock(mutex_);
    endpoint = endpoint_;
    call_timeout = call_timeout_;
    return initialised_;
}

Ttw_status ServiceConnection::init()
{
    std::lock_guard lock(mutex_);
    if (!initialised_) {
        initialised_ = true;
        endpoint_ = service_endpoint_from_environment();
        call_timeout_ = call_timeout_from_environment();
        retry_at_ = {};
        last_failure_ = TW_STATUS_SUCCESS;
        last_failure_text_.clear();
    }
    if (channel_.is_open())
        return TW_STATUS_SUCCESS;
    // An explicit init is always allowed one real attempt.
    retry_at_ = {};
    const Deadline deadline(call_timeout_);
    return settle(ensure_connected(deadline));
}

void ServiceConnection::shutdown()
{
    std::lock_guard lock(mutex_);
    snapshot_.reset();
    channel_.close();
    initialised_ = false;
}

Ttw_status ServiceConnection::ensure_connected(const Deadline &deadline)
{
    if (channel_.is_open() && channel_.is_stale())
        channel_.close();  // the service went away or restarted since the last call
    if (channel_.is_open())
        return TW_STATUS_SUCCESS;
    if (std::chrono::steady_clock::now() < retry_at_) {
        calling_thread_refusal() = last_failure_text_;
        return last_failure_;  // fail fast while the service stays unreachable
    }
    const Ttw_status status = endpoint_.is_remote()
                                  ? channel_.open(endpoint_, Deadline(std::max(call_timeout_, kRemoteOpenTimeout)))
                                  : channel_.open(endpoint_, deadline);
    if (status != TW_STATUS_SUCCESS)
        calling_thread_refusal() = channel_.failure_text();
    return status;
}

Ttw_status ServiceConnection::settle(Ttw_status status)
{
    if (drops_connection(status) && channel_.is_open()) {
        channel_.explain_drop(status);
        if (!channel_.failure_text().empty())
            calling_thread_refusal() = channel_.failure_text();
        channel_.close();
    }
    if (holds_off_reconnect(status)) {
        retry_at_ = std::chrono::steady_clock::now() +
                    (endpoint_.is_remote() ? kRemoteReconnectHoldOff : kReconnectHoldOff);
        last_failure_ = status;
        last_failure_text_ = calling_thread_refusal();
    } else if (status == TW_STATUS_SUCCESS || !drops_connection(status)) {
        retry_at_ = {};
    }
    return status;
}

Ttw_status ServiceConnection::call(const protocol::Request &request, protocol::Reply &reply)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return TW_STATUS_INVALID_USAGE;
    if (snapshot_ && HeldSnapshot::ends_snapshot(request.op))
        snapshot_.reset();
    if (const auto held = snapshot_ ? snapshot_->answer(request) : std::nullopt) {
        reply = *held;
        calling_thread_refusal() = reply.reason;
        if (!drops_connection(reply.status))
            return reply.status;
        // A transport status (injected) does to the connection what it does
        // per item, and the calls after it go to the service as they would.
        snapshot_.reset();
        return settle(reply.status);
    }
    const Deadline deadline(call_timeout_);
    const bool was_holding_off = !channel_.is_open() && std::chrono::steady_clock::now() < retry_at_;
    Ttw_status status = ensure_connected(deadline);
    if (status != TW_STATUS_SUCCESS)
        return was_holding_off ? status : settle(status);
    // An older service does not know the operation: say so without asking.
    if (protocol::operation_version(request.op) > channel_.service_version())
        return settle(TW_STATUS_NOT_IMPLEMENTED);
    status = channel_.send(request, deadline);
    protocol::Message answer;
    if (status == TW_STATUS_SUCCESS)
        status = channel_.receive(answer, deadline);
    if (status == TW_STATUS_SUCCESS) {
        const auto *decoded = std::get_if<protocol::Reply>(&answer);
        if (!decoded || decoded->op != request.op) {
            status = TW_STATUS_PROTOCOL_ERROR;
        } else {
            reply = *decoded;
            status = reply.status;
            calling_thread_refusal() = reply.reason;
        }
    }
    return settle(status);
}

Ttw_status ServiceConnection::take_snapshot()
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return TW_STATUS_INVALID_USAGE;
    snapshot_.reset();
    const Deadline deadline(call_timeout_);
    const bool was_holding_off = !channel_.is_open() && std::chrono::steady_clock::now() < retry_at_;
    Ttw_status status = ensure_connected(deadline);
    if (status != TW_STATUS_SUCCESS)
        return was_holding_off ? status : settle(status);
    if (channel_.service_version() < protocol::kSnapshotVersion)
        return TW_STATUS_NOT_IMPLEMENTED;  // served per item, as before
    protocol::Request request;
    request.op = protocol::Operation::take_snapshot;
    status = channel_.send(request, deadline);
    std::vector<uint8_t> bytes;
    for (bool more = true; status == TW_STATUS_SUCCESS && more;) {
        protocol::Message answer;
        status = channel_.receive(answer, deadline);
        if (status != TW_STATUS_SUCCESS)
            break;
        const auto *part = std::get_if<protocol::Reply>(&answer);
        if (!part || part->op != request.op) {
            status = TW_STATUS_PROTOCOL_ERROR;
        } else if (part->status != TW_STATUS_SUCCESS) {
            status = part->status;  // refused whole (an injected fault); nothing more follows
            calling_thread_refusal() = part->reason;
        } else {
            bytes.insert(bytes.end(), part->chunk.begin(), part->chunk.end());
            more = part->more;
        }
    }
    if (status == TW_STATUS_SUCCESS) {
        auto items = protocol::decode_snapshot(bytes);
        if (items)
            snapshot_.emplace(*items);
        else
            status = TW_STATUS_PROTOCOL_ERROR;
    }
    return settle(status);
}

void ServiceConnection::drop_snapshot()
{
    std::lock_guard lock(mutex_);
    snapshot_.reset();
}
