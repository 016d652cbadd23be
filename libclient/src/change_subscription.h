// The connection on which the service reports changes: separate from the one
// that carries calls, so a waiting event never stands in a reply's way and a
// call never waits behind events.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "message_channel.h"

class ChangeSubscription {
public:
    // Connects and subscribes, replacing any earlier subscription; `fd` is
    // the connection's descriptor. TW_STATUS_NOT_IMPLEMENTED from a service
    // that cannot send events (protocol 1).
    Ttw_status subscribe(const ServiceEndpoint &endpoint, std::chrono::milliseconds timeout, int &fd);
    // The next change, waiting up to `timeout`. TIMED_OUT when none came,
    // NOT_CONNECTED without a subscription; any other failure ends it.
    Ttw_status read(Ttw_change &change, std::chrono::milliseconds timeout);
    void unsubscribe();

private:
    std::mutex mutex_;
    MessageChannel channel_;
};

// The process's one subscription.
ChangeSubscription &change_subscription();
