// The event loop: one thread, poll() over the listening socket, the signal pipe,
// the state writer and every client. Each client has its own buffers, so a
// client that sends half a frame, floods requests or never reads its replies
// holds up nobody else; a client whose change is being written waits alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/types.h>
#include <string>
#include <vector>

#include "server/change_feed.h"
#include "server/client_session.h"
#include "server/group_commit.h"
#include "devices/device_backend.h"

class ServiceServer {
public:
    // `backends` are served as one device list, in this order.
    ServiceServer(int listen_fd, DeviceBackends backends, GroupCommit &commits, uint16_t min_client_version);
    ~ServiceServer();

    // Called on SIGHUP; without it SIGHUP is logged and ignored.
    std::function<void()> on_hangup;

    // Faults to inject into every connection, current and future (a reload
    // may change them).
    void set_faults(FaultInjection faults) { faults_ = std::move(faults); }

    // Admits the members of this group besides the service's own user and root.
    // `name` is how a refused peer is told of it.
    void share_with_group(gid_t group, std::string name)
    {
        shared_group_ = group;
        shared_group_name_ = std::move(name);
    }
    // Every client from now on meets a service of protocol `version`.
    void serve_protocol(uint16_t version) { served_version_ = version; }

    // A descriptor that turns readable when devices may have changed outside
    // the service (the host kernel's link notifications), and what takes the
    // news from it and says what to read again; subscribers then hear what
    // changed.
    void follow_outside_changes(int fd, std::function<ChangedParts()> take_news)
    {
        outside_fd_ = fd;
        take_outside_news_ = std::move(take_news);
    }

    // Serves until SIGTERM or SIGINT, then finishes the state writes under
    // way and sends their answers before it returns.
    void run();

private:
    struct Client;

    // One turn of run(), in its phases: what to wait for (the poll entries,
    // the clients behind them, and how long until something is due); the
    // signals that came; then everything found ready.
    int poll_set(std::vector<pollfd> &fds, std::vector<Client *> &polled);
    void take_signals();
    void serve_ready(const std::vector<pollfd> &fds, const std::vector<Client *> &polled);
    void accept_clients();
    void serve(Client &client, short revents);
    void close_client(Client &client, const std::string &why);
    // Closes the connections whose Hello is overdue.
    void close_silent_clients();
    void deliver(const std::vector<GroupCommit::Answer> &answers);
    // Tells the subscribers what changed since they last heard.
    void publish_changes();
    // True once a stop may return: nothing left to write or to answer.
    bool stopped() const;

    int listen_fd_;
    DeviceBackends backends_;
    GroupCommit &commits_;
    uint16_t min_client_version_;
    uint16_t served_version_ = protocol::kProtocolVersion;
    std::list<std::unique_ptr<Client>> clients_;
    uint64_t next_client_number_ = 1;
    bool accept_paused_ = false;  // out of file descriptors; retried shortly
    FaultInjection faults_;
    // Set on SIGTERM or SIGINT: no new connections or requests, only the
    // answers owed, until the deadline.
    bool stopping_ = false;
    std::chrono::steady_clock::time_point stop_deadline_{};
    std::optional<gid_t> shared_group_;
    std::string shared_group_name_;
    int outside_fd_ = -1;
    std::function<ChangedParts()> take_outside_news_;
    ChangeFeed feed_;
    // Anything may have changed since the subscribers last heard (a request,
    // a reload): the next look reads every device.
    bool changes_pending_ = false;
};
