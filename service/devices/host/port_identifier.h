// Port identification (the LEDs blink) runs in the kernel for its whole
// duration, and the kernel blinks one port of the whole machine at a time:
// while one blinks, a request for any other port fails with EBUSY. Here every
// port blinks on a thread of its own, so the service's loop and its other
// clients never wait for it, and the ports take turns: one that finds the
// kernel busy waits until the ports asked before it (through this service or
// by another program) have blinked. A port's own refusal (not supported, not
// permitted, gone) comes back at once and is still answered, also while
// another port blinks: the kernel checks for those before it checks for a
// blink under way.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PortIdentifier {
public:
    // Blinks one port; blocks for its duration; 0 or an errno.
    using Blink = std::function<int(const std::string &ifname, uint32_t seconds)>;
    // A waiting port that did not blink after all (errno; EBUSY: it gave up).
    using Missed = std::function<void(const std::string &ifname, int error)>;

    struct Timing {
        // How long start() waits for a refusal once a port's thread runs; a
        // refusal takes microseconds, a blink seconds.
        std::chrono::milliseconds refusal_wait{150};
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
    void run(Run &run, uint32_t seconds);
    // One request to the kernel, counted while it is under way.
    int attempt(const std::string &ifname, uint32_t seconds);
    void reap();

    Blink blink_;
    Missed missed_;
    Timing timing_;
    std::list<std::unique_ptr<Run>> runs_;  // only start(), reap() and the destructor touch the list

    std::mutex mutex_;  // guards what follows
    std::condition_variable turn_;
    std::deque<Run *> waiting_;  // ports the kernel found busy, in the order asked
    // Requests to the kernel under way, a port's first one counted from start()
    // on: no waiting port takes its turn before a port asked earlier is in line.
    int asking_ = 0;
    uint64_t next_ticket_ = 0;   // the order ports were asked in
    bool stopping_ = false;
};
