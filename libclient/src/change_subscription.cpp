#include "change_subscription.h"

#include <algorithm>

#include "refusal_reason.h"
#include "service_connection.h"

ChangeSubscription &change_subscription()
{
    static ChangeSubscription subscription;
    return subscription;
}

Ttw_status ChangeSubscription::subscribe(const ServiceEndpoint &endpoint, std::chrono::milliseconds timeout, int &fd)
{
    std::lock_guard lock(mutex_);
    const Deadline deadline(endpoint.is_remote() ? std::max(timeout, kRemoteOpenTimeout) : timeout);
    if (const Ttw_status status = channel_.open(endpoint, deadline)) {
        calling_thread_refusal() = channel_.failure_text();
        return status;
    }
    protocol::Request request;
    request.op = protocol::Operation::subscribe_changes;
    if (protocol::operation_version(request.op) > channel_.service_version()) {
        // An older service cannot send events.
        channel_.close();
        return TW_STATUS_NOT_IMPLEMENTED;
    }
    Ttw_status status = channel_.send(request, deadline);
    protocol::Message answer;
    if (status == TW_STATUS_SUCCESS)
        status = channel_.receive(answer, deadline);
    if (status == TW_STATUS_SUCCESS) {
        // Nothing comes before the reply: events start after it.
        const auto *reply = std::get_if<protocol::Reply>(&answer);
        status = reply && reply->op == request.op ? reply->status : static_cast<Ttw_status>(TW_STATUS_PROTOCOL_ERROR);
    }
    if (status != TW_STATUS_SUCCESS) {
        channel_.close();
        return status;
    }
    fd = channel_.fd();
    return TW_STATUS_SUCCESS;
}

Ttw_status ChangeSubscription::read(Ttw_change &change, std::chrono::milliseconds timeout)
{
    std::lock_guard lock(mutex_);
    if (!channel_.is_open())
        return TW_STATUS_NOT_CONNECTED;
    protocol::Message message;
    Ttw_status status = channel_.receive(message, Deadline(timeout));
    if (status == TW_STATUS_TIMED_OUT)
        return status;  // a partial frame stays buffered for the next read
    const auto *event = std::get_if<protocol::Event>(&message);
    if (status == TW_STATUS_SUCCESS && !event)
        status = TW_STATUS_PROTOCOL_ERROR;
    if (status != TW_STATUS_SUCCESS) {
        channel_.close();
        return status;
    }
    change.kind = event->change;
    change.interface_ = event->interface_;
    change.serial = event->serial;
    return TW_STATUS_SUCCESS;
}

void ChangeSubscription::unsubscribe()
{
    // Waits for a read() under way in another thread, which can take up to that read's timeout.
    std::lock_guard lock(mutex_);
    channel_.close();
}
