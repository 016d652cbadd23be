#include "watch_command.h"

#include <csignal>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "change_events.h"
#include "cli_error.h"
#include "library_calls.h"
#include "watch_changes.h"
#include "watch_follow.h"
#include "watch_lines.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

void on_interrupt(int)
{
    interrupted = 1;
}

// Without SA_RESTART, so a signal cuts the wait between polls short.
void catch_interrupts()
{
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// Sleeps for the interval, or less when interrupted.
void wait_interval(double seconds)
{
    timespec rest{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
    while (!interrupted && ::nanosleep(&rest, &rest) != 0) {
    }
}

// The device and interface an address names, followed by serial number from
// then on, since indices and names change under a watch.
struct WatchTarget {
    uint64_t serial = 0;
    std::optional<uint16_t> interface_;
};

WatchTarget resolve_target(LibraryCalls &calls, const Address &address)
{
    const ResolvedAddress resolved = calls.resolve(address);
    return {calls.serial_number(resolved.device), resolved.interface_};
}

class Watcher {
public:
    Watcher(const WatchOptions &options, std::ostream &out) : options_(options), out_(out) {}

    // Reads every device through `calls` and prints what changed since the
    // last look; false when the service could not be reached.
    bool look(LibraryCalls &calls)
    {
        return read(calls, [&] { return devices_.read_all(calls); });
    }

    // Reads what the pushed events name and prints what changed; false when
    // the service could not be reached.
    bool follow(LibraryCalls &calls, const std::vector<Ttw_change> &events)
    {
        return read(calls, [&] {
            return devices_.follow(calls, events, target_ ? std::optional(target_->serial) : std::nullopt);
        });
    }

    // One look in a library session of its own; false when unreachable.
    bool look()
    {
        try {
            LibraryCalls calls;
            return look(calls);
        } catch (const CliError &error) {
            if (error.code() != ExitCode::Unreachable)
                throw;
            lost(error.what());
            return false;
        }
    }

    // The service is not there (any more): one line when it just went.
    void lost(const std::string &reason)
    {
        if (reachable_)
            print_service(false, reason);
        reachable_ = false;
    }

    bool started() const { return devices_.started(); }

private:
    bool read(LibraryCalls &calls, const std::function<std::vector<WatchChange>()> &reads)
    {
        std::vector<WatchChange> changes;
        try {
            if (options_.address && !target_)
                target_ = resolve_target(calls, *options_.address);
            changes = reads();
        } catch (const CliError &error) {
            if (error.code() != ExitCode::Unreachable) {
                // A device that went between the scan and a read: the next
                // look sees the new state. An address that matches nothing
                // ends the watch.
                if (!target_ && options_.address)
                    throw;
                return true;
            }
            lost(error.what());
            return false;
        }
        if (target_)
            changes = watched_part(std::move(changes), target_->serial, target_->interface_);
        if (!reachable_) {
            print_service(true, {});
            reachable_ = true;
        }
        const std::string time = watch_timestamp(std::chrono::system_clock::now());
        for (const WatchChange &change : changes)
            out_ << (options_.json ? change_json_line(time, change) : change_text_line(time, change)) << '\n';
        out_.flush();
        return true;
    }

    void print_service(bool reachable, const std::string &reason)
    {
        const std::string time = watch_timestamp(std::chrono::system_clock::now());
        out_ << (options_.json ? service_json_line(time, reachable, reason)
                               : service_text_line(time, reachable, reason))
             << '\n';
        out_.flush();
    }

    const WatchOptions &options_;
    std::ostream &out_;
    std::optional<WatchTarget> target_;
    FollowedDevices devices_;
    bool reachable_ = true;
};

} // namespace

namespace {

void announce_once(bool &announced, std::ostream &err)
{
    if (announced)
        return;
    err << "pellionctl: watching; Ctrl+C ends\n";
    err.flush();
    announced = true;
}

// A service that cannot push changes: a look every interval.
void poll_for_changes(Watcher &watcher, const WatchOptions &options, std::ostream &out, std::ostream &err,
                      bool &announced)
{
    while (!interrupted && out) {
        watcher.look();
        if (!out)
            break;
        if (watcher.started())
            announce_once(announced, err);
        wait_interval(options.interval_seconds);
    }
}

} // namespace

void run_watch(const WatchOptions &options, std::ostream &out, std::ostream &err)
{
    catch_interrupts();
    Watcher watcher(options, out);
    bool announced = false;
    // A line that cannot be written (the reader went away) ends the watch;
    // the caller reports the failed output.
    while (!interrupted && out) {
        std::optional<LibraryCalls> calls;
        ChangeEvents events;
        Ttw_status subscribed = TW_STATUS_UNABLE_TO_CONNECT;
        try {
            calls.emplace();
            subscribed = events.subscribe();
        } catch (const CliError &error) {
            if (error.code() != ExitCode::Unreachable)
                throw;
            watcher.lost(error.what());
        }
        if (subscribed == TW_STATUS_NOT_IMPLEMENTED) {
            calls.reset();
            poll_for_changes(watcher, options, out, err, announced);
            return;
        }
        // Subscribed first, then read: a change in between is read and heard of.
        if (subscribed == TW_STATUS_SUCCESS && watcher.look(*calls)) {
            announce_once(announced, err);
            for (;;) {
                const ChangeEvents::Wait outcome = events.wait(interrupted);
                if (outcome != ChangeEvents::Wait::changes)
                    break;
                if (!watcher.follow(*calls, events.changes()) || !out)
                    break;
            }
        } else if (subscribed != TW_STATUS_SUCCESS && calls) {
            watcher.lost(CliError::from_status("tw_subscribe_changes", subscribed).what());
        }
        if (interrupted || !out)
            break;
        // Gone, or it would not take the subscription. A look of its own
        // says at once whether it is still there; the next subscription is
        // tried after the interval.
        calls.reset();
        watcher.look();
        if (out)
            wait_interval(options.interval_seconds);
    }
}
