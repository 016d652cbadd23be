#include "server/service_server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

#include "server/peer_admission.h"
#include "base/service_log.h"
#include "server/signal_pipe.h"

namespace {
// Enough for every window and command line of a bench, with room to spare,
// shared so that no one user of a shared socket can take every place.
constexpr ConnectionLimits kLimits{};
// A connection must say Hello within this time, else it is closed: idle
// connections that never speak hold no place for long.
constexpr std::chrono::seconds kHelloDeadline{3};
// Frames handled per client per turn, so a flood cannot starve the others.
constexpr size_t kFramesPerTurn = 16;
// Input kept before a client must wait for its frames to be handled.
constexpr size_t kMaxBufferedInput = 16 * 1024;
// A client's requests are read only while none of its replies are pending, so
// at most one turn's replies wait for it. A client that has not taken them
// within this time is not reading: dropped, so it holds no connection slot.
constexpr std::chrono::seconds kReplyDrainTime{5};
// How long a stop waits for clients to take the answers owed to them.
constexpr std::chrono::seconds kStopGrace{5};
// Events a subscriber may leave unread before it is dropped; it subscribes
// again and reads afresh, rather than the service holding an endless backlog.
constexpr size_t kMaxUnsentEvents = 64 * 1024;
// Poll entries before the clients': signal pipe, listening socket, state
// writer, outside changes.
constexpr size_t kFixedEntries = 4;
// Tells a peer that is not served why, in the first frame it reads, then
// closes: the frame waits in its socket even when it sends its Hello after
// the close. A fresh socket's buffer takes it whole.
void refuse(int fd, Ttw_status status, const std::string &reason)
{
    protocol::HelloReply reply;
    reply.status = status;
    reply.reason = reason;
    const std::vector<uint8_t> bytes = protocol::encode_framed(reply);
    [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

} // namespace

struct ServiceServer::Client {
    int fd = -1;
    uint64_t number = 0;
    std::string label;
    ClientSession session;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    bool closing = false;  // close once output is sent
    // An injected delay: the output waits until then.
    std::chrono::steady_clock::time_point hold_until{};
    // When the replies in `output` were first left unsent; unset while none are.
    std::optional<std::chrono::steady_clock::time_point> replies_pending_since;
    bool subscribed = false;  // hears of changes
    bool closed = false;
    uid_t uid = 0;
    std::chrono::steady_clock::time_point hello_due{};  // closed then unless it said Hello

    Client(int fd_, uint64_t number_, std::string label_, const DeviceBackends &backends, uint16_t min_version)
        : fd(fd_), number(number_), label(label_), session(backends, min_version, label_)
    {
    }
};

ServiceServer::ServiceServer(int listen_fd, DeviceBackends backends, GroupCommit &commits,
                             uint16_t min_client_version)
    : listen_fd_(listen_fd), backends_(std::move(backends)), commits_(commits), min_client_version_(min_client_version)
{
}

ServiceServer::~ServiceServer()
{
    // run() can return with connections open, after a stop's deadline or a failed poll().
    for (auto &client : clients_)
        if (!client->closed)
            ::close(client->fd);
}

void ServiceServer::run()
{
    std::vector<pollfd> fds;
    std::vector<Client *> polled;
    for (;;) {
        if (stopping_ && stopped())
            return;
        const int timeout = poll_set(fds, polled);
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            log_event(std::string("poll failed: ") + std::strerror(errno));
            return;
        }
        if (fds[0].revents & POLLIN)
            take_signals();
        serve_ready(fds, polled);
    }
}

int ServiceServer::poll_set(std::vector<pollfd> &fds, std::vector<Client *> &polled)
{
    fds.clear();
    polled.clear();
    fds.push_back({signal_pipe_fd(), POLLIN, 0});
    fds.push_back({listen_fd_, static_cast<short>(accept_paused_ || stopping_ ? 0 : POLLIN), 0});
    fds.push_back({commits_.ready_fd(), POLLIN, 0});
    fds.push_back({outside_fd_, POLLIN, 0});
    bool work_waiting = false;
    const auto now = std::chrono::steady_clock::now();
    auto wake_at = std::chrono::steady_clock::time_point::max();
    for (auto &client : clients_) {
        if (!client->session.greeted())
            wake_at = std::min(wake_at, client->hello_due);
        short events = 0;
        if (now < client->hold_until) {
            wake_at = std::min(wake_at, client->hold_until);
        } else if (!client->output.empty()) {
            events |= POLLOUT;
            if (client->replies_pending_since)
                wake_at = std::min(wake_at, *client->replies_pending_since + kReplyDrainTime);
        } else if (!client->closing && !stopping_ && client->input.size() < kMaxBufferedInput) {
            events |= POLLIN;
        }
        if (client->output.empty() && !client->closing && !stopping_ && !client->session.waiting_for_write() &&
            ClientSession::has_frame(client->input))
            work_waiting = true;
        fds.push_back({client->fd, events, 0});
        polled.push_back(client.get());
    }
    const auto next_look = feed_.next_look();
    if (next_look)
        wake_at = std::min(wake_at, *next_look);
    int timeout = work_waiting ? 0 : (accept_paused_ || stopping_ ? 100 : -1);
    if (wake_at != std::chrono::steady_clock::time_point::max()) {
        const auto wait =
            std::max<std::chrono::milliseconds::rep>(0, std::chrono::ceil<std::chrono::milliseconds>(wake_at - now).count());
        timeout = timeout < 0 ? static_cast<int>(wait) : std::min(timeout, static_cast<int>(wait));
    }
    return timeout;
}

void ServiceServer::take_signals()
{
    while (const int number = take_signal()) {
        if (number == SIGHUP) {
            changes_pending_ = true;
            if (on_hangup)
                on_hangup();
            else
                log_event("SIGHUP received; nothing to reload");
            continue;
        }
        if (!stopping_)
            log_event(std::string("stopping on ") + (number == SIGINT ? "SIGINT" : "SIGTERM"));
        stopping_ = true;
        stop_deadline_ = std::chrono::steady_clock::now() + kStopGrace;
    }
}

void ServiceServer::serve_ready(const std::vector<pollfd> &fds, const std::vector<Client *> &polled)
{
    accept_paused_ = false;
    if (fds[1].revents & POLLIN)
        accept_clients();
    if (fds[2].revents & POLLIN)
        deliver(commits_.finish_write());
    if (fds[3].revents & POLLIN)
        feed_.look_at(take_outside_news_());
    for (size_t i = 0; i < polled.size(); ++i)
        serve(*polled[i], fds[i + kFixedEntries].revents);
    close_silent_clients();
    publish_changes();
    clients_.remove_if([](const std::unique_ptr<Client> &client) { return client->closed; });
}

void ServiceServer::accept_clients()
{
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                log_event("out of file descriptors; new connections wait");
                accept_paused_ = true;
            }
            return;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
            log_event(std::string("refused a connection: cannot read its credentials: ") + std::strerror(errno));
            ::close(fd);
            continue;
        }
        // Only the user who runs the service, root, and the shared group's
        // members may see and change devices.
        PeerCredentials credentials{peer.uid, peer.gid, {}};
        if (shared_group_) {
            gid_t groups[256];
            socklen_t groups_size = sizeof groups;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups, &groups_size) == 0)
                credentials.groups.assign(groups, groups + groups_size / sizeof(gid_t));
        }
        if (!peer_admitted(credentials, ::geteuid(), shared_group_)) {
            log_event("refused a connection from uid " + std::to_string(peer.uid) + " (pid " + std::to_string(peer.pid) +
                      "): only uid " + std::to_string(::geteuid()) +
                      (shared_group_ ? " and members of gid " + std::to_string(*shared_group_) : std::string()) +
                      " are served");
            refuse(fd, TW_STATUS_OPERATION_NOT_PERMITTED,
                   "this service serves uid " + std::to_string(::geteuid()) +
                       (shared_group_ ? " and group " + shared_group_name_ : std::string()) + " only; you are uid " +
                       std::to_string(peer.uid));
            continue;
        }
        size_t open = 0;
        size_t of_uid = 0;
        for (const auto &client : clients_) {
            open += !client->closed;
            of_uid += !client->closed && client->uid == peer.uid;
        }
        const Room room = room_for(peer.uid == 0 || peer.uid == ::geteuid(), open, of_uid, kLimits);
        if (room != Room::fits) {
            const std::string why = room == Room::share_used
                                        ? "uid " + std::to_string(peer.uid) + " holds " + std::to_string(of_uid) +
                                              " connections, the most one user of a shared service may"
                                        : std::to_string(open) + " clients already connected";
            log_event("refused a connection from pid " + std::to_string(peer.pid) + ": " + why);
            refuse(fd, TW_STATUS_OPERATION_FAILED, "pellion-service is full: " + why);
            continue;
        }
        const uint64_t number = next_client_number_++;
        const std::string label = "client " + std::to_string(number) + " (pid " + std::to_string(peer.pid) + ")";
        log_event(label + " connected");
        clients_.push_back(std::make_unique<Client>(fd, number, label, backends_, min_client_version_));
        clients_.back()->session.use_faults(&faults_);
        clients_.back()->session.serve_as_version(served_version_);
        clients_.back()->uid = peer.uid;
        clients_.back()->hello_due = std::chrono::steady_clock::now() + kHelloDeadline;
    }
}

void ServiceServer::serve(Client &client, short revents)
{
    if (client.closed)
        return;
    if (revents & POLLIN) {
        uint8_t buffer[16 * 1024];
        const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (got == 0) {
            close_client(client, "disconnected");
            return;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            close_client(client, std::string("read failed: ") + std::strerror(errno));
            return;
        }
        if (got > 0)
            client.input.insert(client.input.end(), buffer, buffer + got);
    } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        close_client(client, "disconnected");
        return;
    }
    if (client.output.empty() && !client.closing && !stopping_) {
        if (client.session.process(client.input, client.output, kFramesPerTurn) == ClientSession::Outcome::close_after_send)
            client.closing = true;
        if (const auto delay = client.session.take_delay(); delay.count() > 0)
            client.hold_until = std::chrono::steady_clock::now() + delay;
        if (client.session.take_started_change())
            changes_pending_ = true;
        if (auto change = client.session.take_change()) {
            commits_.submit(std::move(*change), client.number);
            changes_pending_ = true;
        }
        if (client.session.subscribed() && !client.subscribed) {
            client.subscribed = true;
            // Changes count from the first subscription on.
            if (!feed_.started())
                feed_.start(backends_);
        }
    }
    if (std::chrono::steady_clock::now() < client.hold_until)
        return;
    if (!client.output.empty()) {
        const ssize_t sent = ::send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            close_client(client, std::string("write failed: ") + std::strerror(errno));
            return;
        }
        if (sent > 0)
            client.output.erase(client.output.begin(), client.output.begin() + sent);
        const auto now = std::chrono::steady_clock::now();
        if (client.output.empty())
            client.replies_pending_since.reset();
        else if (!client.replies_pending_since)
            client.replies_pending_since = now;
        else if (now - *client.replies_pending_since >= kReplyDrainTime) {
            close_client(client, "does not read its replies; dropped");
            return;
        }
    }
    if (client.closing && client.output.empty())
        close_client(client, "closed by the service");
}

void ServiceServer::deliver(const std::vector<GroupCommit::Answer> &answers)
{
    // A failed write puts the old values back.
    changes_pending_ = true;
    // A client has one answer waiting at most; one that left gets none.
    std::unordered_map<uint64_t, Outcome> by_client;
    for (const GroupCommit::Answer &answer : answers)
        by_client[answer.waiter] = answer.outcome;
    for (auto &client : clients_) {
        const auto found = by_client.find(client->number);
        if (found != by_client.end() && !client->closed)
            client->session.answer_write(found->second, client->output);
    }
}

void ServiceServer::publish_changes()
{
    const bool anybody_listens = std::any_of(clients_.begin(), clients_.end(),
                                             [](const std::unique_ptr<Client> &client) { return client->subscribed; });
    if (!anybody_listens) {
        feed_.stop();
        changes_pending_ = false;
        return;
    }
    // Stopping: nothing more is told, and no look waits to wake the loop.
    if (stopping_) {
        feed_.stop();
        return;
    }
    if (changes_pending_)
        feed_.look_at_everything();
    changes_pending_ = false;
    const std::vector<protocol::Event> events = feed_.update(backends_);
    if (events.empty())
        return;
    for (auto &client : clients_) {
        if (!client->subscribed || client->closed)
            continue;
        for (const protocol::Event &event : events)
            ClientSession::add_event(event, client->output);
        if (client->output.size() > kMaxUnsentEvents)
            close_client(*client, "does not read its events; dropped");
    }
}

bool ServiceServer::stopped() const
{
    // Comes before the deadline check: a state write is waited for however long it takes, and the
    // deadline limits only how long clients may take to read.
    if (commits_.busy())
        return false;
    if (std::chrono::steady_clock::now() >= stop_deadline_)
        return true;
    return std::all_of(clients_.begin(), clients_.end(),
                       [](const std::unique_ptr<Client> &client) { return client->closed || client->output.empty(); });
}

void ServiceServer::close_silent_clients()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto &client : clients_)
        if (!client->closed && !client->session.greeted() && now >= client->hello_due)
            close_client(*client, "sent no Hello within " + std::to_string(kHelloDeadline.count()) + " seconds; closed");
}

// Drops unsent output. Call it once per client at most, as the descriptor's number may belong to
// another connection soon after.
void ServiceServer::close_client(Client &client, const std::string &why)
{
    ::close(client.fd);
    client.closed = true;
    log_event(client.label + " " + why);
}
