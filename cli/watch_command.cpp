#include "watch_command.h"

#include <csignal>
#include <ctime>

#include "cli_error.h"
#include "library_calls.h"
#include "watch_changes.h"
#include "watch_lines.h"
#include "watch_poll.h"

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

    // One poll and its lines; false when the service could not be reached.
    bool poll()
    {
        WatchSnapshot snapshot;
        try {
            LibraryCalls calls;
            if (options_.address && !target_)
                target_ = resolve_target(calls, *options_.address);
            snapshot = read_snapshot(calls);
        } catch (const CliError &error) {
            if (error.code() != ExitCode::Unreachable) {
                // A device that went between the scan and a read: the next
                // poll sees the new state. An address that matches nothing
                // ends the watch.
                if (!target_ && options_.address)
                    throw;
                return true;
            }
            if (reachable_) {
                print_service(false, error.what());
                reachable_ = false;
            }
            return false;
        }
        if (target_)
            snapshot = watched_part(snapshot, target_->serial, target_->interface_);
        if (!reachable_) {
            print_service(true, {});
            reachable_ = true;
        }
        if (last_) {
            const std::string time = watch_timestamp(std::chrono::system_clock::now());
            for (const WatchChange &change : snapshot_changes(*last_, snapshot))
                out_ << (options_.json ? change_json_line(time, change) : change_text_line(time, change)) << '\n';
            out_.flush();
        }
        last_ = std::move(snapshot);
        return true;
    }

    bool started() const { return last_.has_value(); }

private:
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
    std::optional<WatchSnapshot> last_;
    bool reachable_ = true;
};

} // namespace

void run_watch(const WatchOptions &options, std::ostream &out, std::ostream &err)
{
    catch_interrupts();
    Watcher watcher(options, out);
    bool announced = false;
    // A line that cannot be written (the reader went away) ends the watch;
    // the caller reports the failed output.
    while (!interrupted && out) {
        watcher.poll();
        if (!out)
            break;
        if (watcher.started() && !announced) {
            err << "pellionctl: watching; Ctrl+C ends\n";
            err.flush();
            announced = true;
        }
        wait_interval(options.interval_seconds);
    }
}
