// Port identification (the LEDs blink) runs in the kernel for its whole
// duration; here it runs on threads of its own so the service's loop and its
// other clients never wait for it. A refusal (not supported, not permitted)
// comes back at once and is still answered.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class PortIdentifier {
public:
    // Blinks one port; blocks for its duration; 0 or an errno.
    using Blink = std::function<int(const std::string &ifname, uint32_t seconds)>;

    // `refusal_wait`: how long start() waits for a refusal once the threads
    // run; a refusal takes microseconds, a blink seconds.
    explicit PortIdentifier(Blink blink, std::chrono::milliseconds refusal_wait = std::chrono::milliseconds(150));
    PortIdentifier(const PortIdentifier &) = delete;
    PortIdentifier &operator=(const PortIdentifier &) = delete;
    // Waits for blinking ports to finish.
    ~PortIdentifier();

    // Starts every port blinking for `seconds` and waits briefly for refusals:
    // 0, or the errno of the first port that refused.
    int start(const std::vector<std::string> &ifnames, uint32_t seconds);

private:
    struct Run;
    void reap();

    Blink blink_;
    std::chrono::milliseconds refusal_wait_;
    std::list<std::unique_ptr<Run>> runs_;
};
