#include "devices/host/port_identifier.h"

#include <chrono>
#include <future>
#include <thread>

struct PortIdentifier::Run {
    std::shared_future<int> result;
    std::future<void> running;  // set as the thread begins the blink
    std::thread thread;
};

PortIdentifier::PortIdentifier(Blink blink, std::chrono::milliseconds refusal_wait)
    : blink_(std::move(blink)), refusal_wait_(refusal_wait)
{
}

PortIdentifier::~PortIdentifier()
{
    for (auto &run : runs_)
        run->thread.join();
}

void PortIdentifier::reap()
{
    runs_.remove_if([](const std::unique_ptr<Run> &run) {
        if (run->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        run->thread.join();
        return true;
    });
}

int PortIdentifier::start(const std::vector<std::string> &ifnames, uint32_t seconds)
{
    reap();
    std::vector<Run *> started;
    for (const std::string &ifname : ifnames) {
        auto run = std::make_unique<Run>();
        auto running = std::make_shared<std::promise<void>>();
        run->running = running->get_future();
        std::packaged_task<int()> task([blink = blink_, ifname, seconds, running] {
            running->set_value();
            return blink(ifname, seconds);
        });
        run->result = task.get_future().share();
        run->thread = std::thread(std::move(task));
        started.push_back(run.get());
        runs_.push_back(std::move(run));
    }
    // The wait for a refusal starts once every thread runs, so a busy machine
    // that is slow to start them cannot turn a refusal into a success.
    for (Run *run : started)
        run->running.wait();
    const auto deadline = std::chrono::steady_clock::now() + refusal_wait_;
    for (Run *run : started) {
        if (run->result.wait_until(deadline) != std::future_status::ready)
            continue;
        if (const int error = run->result.get())
            return error;
    }
    return 0;
}
