// Port identification (the LEDs blink) runs in the kernel for its whole
// duration, and the kernel blinks one port of the whole machine at a time:
// while one blinks, a request for any other port fails with EBUSY. Here every
// port blinks on a thread of its own, so the service's loop and its other
// clients never wait for it, and the ports blink in the order they were asked
// in, however late their threads run: a port asks the kernel only where it
// cannot jump the line (nothing asked before it is left, or a blink of ours
// is under way, so the kernel can only refuse it or find it busy); otherwise
// it waits in line. One that finds the kernel busy waits until the ports
// asked before it (through this service or by another program) have blinked.
// A port's own refusal (not supported, not permitted, gone) comes back at
// once, also while one of ours blinks: the kernel checks for those before it
// checks for a blink under way. A port that waits in line without asking
// hears its refusal at its turn, through Missed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class PortIdentifier {
public:
    // Blinks one port; blocks for its duration; 0 or an errno.
    using Blink = std::function<int(const std::string &ifname, uint32_t seconds)>;
    // A waiting port that did not blink after all (errno; EBUSY: it gave up).
    using Missed = std::function<void(const std::string &ifname, int error)>;

    struct Timing {
        // How long a request that may blink goes unanswered before it is taken
        // as blinking; a refusal takes microseconds, a blink seconds.
        std::chrono::milliseconds refusal_wait{150};
        // How long start() waits for a port asked while one of ours blinks:
        // the kernel answers it at once (busy, or its own refusal); the bound
        // only keeps a stalled machine from holding the caller.
        std::chrono::milliseconds probe_wait{2000};
        // How often the first waiting port asks again while another program's blink runs.
        std::chrono::milliseconds retry{250};
        // How long the first waiting port keeps asking before it gives up.
        std::chrono::milliseconds give_up{30000};
    };

    explicit PortIdentifier(Blink blink, Missed missed = {});
    PortIdentifier(Blink blink, Missed missed, Timing timing);
    PortIdentifier(const PortIdentifier &) = delete;
    PortIdentifier &operator=(const PortIdentifier &) = delete;
    // Waiting ports give up; blinking ones finish.
    ~PortIdentifier();

    // Makes every port blink for `seconds`, in turn, and waits briefly for
    // refusals: 0 (blinking, or waiting for its turn), or the errno of the
    // first port that refused. A port already waiting is not asked twice.
    int start(const std::vector<std::string> &ifnames, uint32_t seconds);

private:
    struct Run;
    using Lock = std::unique_lock<std::mutex>;
    void run(Run &run, uint32_t seconds);
    // The port's first request, made once it cannot jump the line: 0, its
    // refusal, or EBUSY (it is in line now).
    int ask_first(Run &run, uint32_t seconds, Lock &lock);
    // Waits in line and blinks at its turn: 0 or an errno (ECANCELED: stopping).
    int take_turns(Run &run, uint32_t seconds, Lock &lock);
    // Asks the kernel with the lock released.
    int ask(Run &run, uint32_t seconds, Lock &lock);
    void join_line(Run &run);
    void answer(Run &run, int error);
    bool earlier_unanswered(const Run &run) const;
    void reap();

    Blink blink_;
    Missed missed_;
    Timing timing_;
    std::list<std::unique_ptr<Run>> runs_;  // only start(), reap() and the destructor touch the list

    std::mutex mutex_;  // guards what follows and every Run's state
    std::condition_variable changed_;
    std::deque<Run *> waiting_;  // ports in line, in the order asked
    std::set<uint64_t> unanswered_;  // tickets of the ports whose first request is not answered yet
    Run *turn_ = nullptr;            // our request under way that may blink
    uint64_t next_ticket_ = 0;       // the order ports were asked in
    bool stopping_ = false;
};
