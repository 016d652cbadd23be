// Port identification runs beside the service's loop: start() answers while
// the ports still blink, and a port's immediate refusal is still answered.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "devices/host/port_identifier.h"

namespace {

// Holds every blink until released, as the kernel holds the ioctl for its seconds.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int blinking = 0;

    int blink()
    {
        std::unique_lock lock(mutex);
        ++blinking;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        return 0;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(PortIdentifier, AnswersWhileThePortsBlink)
{
    Gate gate;
    {
        PortIdentifier identifier([&](const std::string &, uint32_t) { return gate.blink(); });
        EXPECT_EQ(identifier.start({"t1-a", "t1-b"}, 3), 0);
        std::unique_lock lock(gate.mutex);
        gate.changed.wait(lock, [&] { return gate.blinking == 2; });  // both still blinking
        lock.unlock();
        gate.release();
    }  // the destructor waits for the blinking threads
    EXPECT_EQ(gate.blinking, 2);
}

TEST(PortIdentifier, ARefusalIsAnswered)
{
    const struct {
        const char *port;
        int error;
    } cases[] = {{"veth0", EOPNOTSUPP}, {"eth0", EPERM}, {"gone0", ENODEV}};
    PortIdentifier identifier([&](const std::string &port, uint32_t seconds) {
        EXPECT_EQ(seconds, 3u);
        for (const auto &c : cases)
            if (port == c.port)
                return c.error;
        return 0;
    }, std::chrono::seconds(30));  // every port answers at once: start() never waits that long
    for (const auto &c : cases)
        EXPECT_EQ(identifier.start({c.port}, 3), c.error) << c.port;
    EXPECT_EQ(identifier.start({"ok0", "veth0"}, 3), EOPNOTSUPP);
}

}  // namespace
