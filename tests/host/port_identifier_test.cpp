// Port identification beside the service's loop, against a kernel that blinks
// one port of the machine at a time: start() answers at once, ports take
// turns in the order asked, no one is told EBUSY, and a port's own refusal
// is still answered at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devices/host/port_identifier.h"

namespace {

// The kernel's rule: a port without identification is refused first, then
// any request while a port blinks gets EBUSY. Each blink lasts until the
// test ends it. A request for the `late` port reaches it only after a while,
// as from a thread the machine runs late.
struct OneAtATimeKernel {
    std::string late;
    std::mutex mutex;
    std::condition_variable changed;
    std::string blinking;              // the port blinking now; empty when none
    std::vector<std::string> blinked;  // every port that blinked, in order
    int blinks_ended = 0;
    int end_requested = 0;
    bool closed = false;  // every blink ends at once: a failing test ends instead of hanging

    int blink(const std::string &port)
    {
        if (port == late)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::unique_lock lock(mutex);
        if (port.starts_with("veth"))
            return EOPNOTSUPP;
        if (!blinking.empty())
            return EBUSY;
        blinking = port;
        blinked.push_back(port);
        changed.notify_all();
        const int mine = static_cast<int>(blinked.size());
        changed.wait(lock, [&] { return end_requested >= mine || closed; });
        blinking.clear();
        ++blinks_ended;
        changed.notify_all();
        return 0;
    }
    void wait_blinking(const std::string &port)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return blinking == port; });
    }
    // Waits for the next blink to begin (the n-th in all), ends it, and says which port it was.
    std::string end_blink(int n)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return static_cast<int>(blinked.size()) >= n && !blinking.empty(); });
        const std::string port = blinking;
        end_requested = n;
        changed.notify_all();
        changed.wait(lock, [&] { return blinks_ended >= n; });
        return port;
    }
    void close()
    {
        std::lock_guard lock(mutex);
        closed = true;
        changed.notify_all();
    }
};

PortIdentifier::Blink on(OneAtATimeKernel &kernel)
{
    return [&](const std::string &port, uint32_t) { return kernel.blink(port); };
}

TEST(PortIdentifier, PortsTakeTurnsAndNoneIsToldBusy)
{
    // However late one port's request reaches the kernel, the blinks keep the order asked in.
    for (const char *late : {"", "eth1", "eth2", "eth3"}) {
        SCOPED_TRACE(std::string("late: ") + late);
        OneAtATimeKernel kernel;
        kernel.late = late;
        std::vector<std::string> order;
        {
            PortIdentifier identifier(on(kernel));
            EXPECT_EQ(identifier.start({"eth0"}, 3), 0);  // an interface
            kernel.wait_blinking("eth0");
            EXPECT_EQ(identifier.start({"eth0", "eth1"}, 3), 0);  // while it blinks, its device
            EXPECT_EQ(identifier.start({"eth2"}, 3), 0);          // then another device
            // A port that cannot blink says so at once, also while another blinks.
            EXPECT_EQ(identifier.start({"veth0"}, 3), EOPNOTSUPP);
            EXPECT_EQ(identifier.start({"eth3", "veth1"}, 3), EOPNOTSUPP);
            for (int n = 1; n <= 5; ++n)
                order.push_back(kernel.end_blink(n));
            kernel.close();
        }
        EXPECT_EQ(order, (std::vector<std::string>{"eth0", "eth0", "eth1", "eth2", "eth3"}));
        EXPECT_EQ(kernel.blinked.size(), 5u);  // nothing blinked twice, nothing at once
    }
}

TEST(PortIdentifier, AWaitingPortIsAskedOnce)
{
    OneAtATimeKernel kernel;
    {
        // Long enough that a slow machine still answers the waiting port within it.
        PortIdentifier::Timing timing;
        timing.refusal_wait = std::chrono::seconds(1);
        PortIdentifier identifier(on(kernel), {}, timing);
        EXPECT_EQ(identifier.start({"eth0"}, 3), 0);
        EXPECT_EQ(identifier.start({"eth1"}, 3), 0);
        EXPECT_EQ(identifier.start({"eth1"}, 3), 0);  // still waiting: no second blink
        EXPECT_EQ(kernel.end_blink(1), "eth0");
        EXPECT_EQ(kernel.end_blink(2), "eth1");
        kernel.close();
    }
    EXPECT_EQ(kernel.blinked, (std::vector<std::string>{"eth0", "eth1"}));
}

// Another program's blink: the waiting port asks again until it is over, or
// gives up (reported) when it lasts too long.
TEST(PortIdentifier, AnotherProgramsBlinkIsWaitedOutOrGivenUp)
{
    for (const bool lasts_too_long : {false, true}) {
        SCOPED_TRACE(lasts_too_long ? "lasts too long" : "ends");
        OneAtATimeKernel kernel;
        std::thread other([&] { kernel.blink("other0"); });
        {
            std::unique_lock lock(kernel.mutex);
            kernel.changed.wait(lock, [&] { return kernel.blinking == "other0"; });
        }
        std::promise<std::pair<std::string, int>> missed;
        PortIdentifier::Timing timing;
        timing.retry = std::chrono::milliseconds(5);
        timing.give_up = std::chrono::milliseconds(lasts_too_long ? 50 : 60000);
        {
            PortIdentifier identifier(
                on(kernel), [&](const std::string &port, int error) { missed.set_value({port, error}); }, timing);
            EXPECT_EQ(identifier.start({"eth0"}, 3), 0);
            if (lasts_too_long) {
                EXPECT_EQ(missed.get_future().get(), std::make_pair(std::string("eth0"), EBUSY));
            } else {
                // Ports asked meanwhile join the line unasked (the other blink
                // may end any moment); a refusal of their own comes at their turn.
                EXPECT_EQ(identifier.start({"eth1", "veth0"}, 3), 0);
                EXPECT_EQ(kernel.end_blink(1), "other0");
                EXPECT_EQ(kernel.end_blink(2), "eth0");
                EXPECT_EQ(kernel.end_blink(3), "eth1");
                EXPECT_EQ(missed.get_future().get(), std::make_pair(std::string("veth0"), EOPNOTSUPP));
            }
            kernel.close();
        }
        other.join();
        EXPECT_EQ(kernel.blinked.size(), lasts_too_long ? 1u : 3u);
    }
}

TEST(PortIdentifier, ARefusalIsAnswered)
{
    const struct {
        const char *port;
        int error;
    } cases[] = {{"veth0", EOPNOTSUPP}, {"eth0", EPERM}, {"gone0", ENODEV}};
    PortIdentifier::Timing timing;
    timing.refusal_wait = std::chrono::seconds(30);  // every port answers at once: start() never waits that long
    PortIdentifier identifier(
        [&](const std::string &port, uint32_t seconds) {
            EXPECT_EQ(seconds, 3u);
            for (const auto &c : cases)
                if (port == c.port)
                    return c.error;
            return 0;
        },
        {}, timing);
    for (const auto &c : cases)
        EXPECT_EQ(identifier.start({c.port}, 3), c.error) << c.port;
    EXPECT_EQ(identifier.start({"ok0", "veth0"}, 3), EOPNOTSUPP);
}

}  // namespace
