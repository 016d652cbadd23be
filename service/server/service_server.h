// The event loop: one thread, poll() over the listening socket, the signal pipe
// and every client. Each client has its own buffers, so a client that sends
// half a frame, floods requests or never reads its replies holds up nobody else.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "server/client_session.h"
#include "devices/device_backend.h"

class ServiceServer {
public:
    ServiceServer(int listen_fd, DeviceBackend &backend, uint16_t min_client_version);
    ~ServiceServer();

    // Called on SIGHUP; without it SIGHUP is logged and ignored.
    std::function<void()> on_hangup;

    // Faults to inject into every connection, current and future (a reload
    // may change them).
    void set_faults(FaultInjection faults) { faults_ = std::move(faults); }

    // Serves until SIGTERM or SIGINT.
    void run();

private:
    struct Client;

    void accept_clients();
    void serve(Client &client, short revents);
    void close_client(Client &client, const std::string &why);

    int listen_fd_;
    DeviceBackend &backend_;
    uint16_t min_client_version_;
    std::list<std::unique_ptr<Client>> clients_;
    uint64_t next_client_number_ = 1;
    bool accept_paused_ = false;  // out of file descriptors; retried shortly
    FaultInjection faults_;
};
