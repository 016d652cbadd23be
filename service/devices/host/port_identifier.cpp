#include "devices/host/port_identifier.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <optional>
#include <thread>

struct PortIdentifier::Run {
    std::string ifname;
    uint64_t ticket = 0;  // its place in the order ports were asked in
    std::promise<void> running;  // set as the thread begins
    std::promise<int> answer;    // the first request's outcome: a refusal, or 0 (blinked, or waiting its turn)
    std::future<void> runs = running.get_future();
    std::future<int> answered = answer.get_future();
    std::atomic<bool> finished{false};
    std::thread thread;
};

PortIdentifier::PortIdentifier(Blink blink, Missed missed) : PortIdentifier(std::move(blink), std::move(missed), Timing{})
{
}

PortIdentifier::PortIdentifier(Blink blink, Missed missed, Timing timing)
    : blink_(std::move(blink)), missed_(std::move(missed)), timing_(timing)
{
}

PortIdentifier::~PortIdentifier()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    turn_.notify_all();
    for (auto &run : runs_)
        run->thread.join();
}

void PortIdentifier::reap()
{
    runs_.remove_if([](const std::unique_ptr<Run> &run) {
        if (!run->finished)
            return false;
        run->thread.join();
        return true;
    });
}

int PortIdentifier::attempt(const std::string &ifname, uint32_t seconds)
{
    {
        std::lock_guard lock(mutex_);
        ++asking_;
    }
    const int error = blink_(ifname, seconds);
    {
        std::lock_guard lock(mutex_);
        --asking_;
    }
    turn_.notify_all();
    return error;
}

void PortIdentifier::run(Run &run, uint32_t seconds)
{
    run.running.set_value();
    // Asked at once: a refusal of the port's own comes back now, and an idle
    // kernel blinks it now (counted in asking_ since start()).
    int error = blink_(run.ifname, seconds);
    std::unique_lock lock(mutex_);
    --asking_;
    if (error == EBUSY) {
        // In line by when it was asked, however late its thread ran, and
        // before it is answered, so a repeated request finds it.
        const auto place = std::find_if(waiting_.begin(), waiting_.end(),
                                        [&](const Run *other) { return other->ticket > run.ticket; });
        waiting_.insert(place, &run);
    }
    lock.unlock();
    turn_.notify_all();
    run.answer.set_value(error == EBUSY ? 0 : error);
    if (error == EBUSY) {
        lock.lock();
        std::optional<std::chrono::steady_clock::time_point> first_turn;
        for (;;) {
            // Its turn: first in line, and nothing of ours in the kernel.
            turn_.wait(lock, [&] { return stopping_ || (waiting_.front() == &run && asking_ == 0); });
            const auto now = std::chrono::steady_clock::now();
            if (!first_turn)
                first_turn = now;
            if (stopping_ || now - *first_turn >= timing_.give_up) {
                error = stopping_ ? ECANCELED : EBUSY;
                waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &run));
                break;
            }
            waiting_.pop_front();
            lock.unlock();
            error = attempt(run.ifname, seconds);
            lock.lock();
            if (error != EBUSY)
                break;
            // Another program's blink: first in line still, ask again shortly.
            waiting_.push_front(&run);
            turn_.wait_for(lock, timing_.retry, [&] { return stopping_; });
        }
        lock.unlock();
        turn_.notify_all();
        if (error && error != ECANCELED && missed_)
            missed_(run.ifname, error);
    }
    run.finished = true;
}

int PortIdentifier::start(const std::vector<std::string> &ifnames, uint32_t seconds)
{
    reap();
    std::vector<Run *> started;
    for (const std::string &ifname : ifnames) {
        {
            std::lock_guard lock(mutex_);
            if (std::any_of(waiting_.begin(), waiting_.end(), [&](const Run *run) { return run->ifname == ifname; }))
                continue;  // it blinks when its turn comes
        }
        auto run = std::make_unique<Run>();
        run->ifname = ifname;
        {
            std::lock_guard lock(mutex_);
            run->ticket = next_ticket_++;
            ++asking_;
        }
        Run &entry = *run;
        run->thread = std::thread([this, &entry, seconds] { this->run(entry, seconds); });
        started.push_back(run.get());
        runs_.push_back(std::move(run));
    }
    // The wait for a refusal starts once every thread runs, so a busy machine
    // that is slow to start them cannot turn a refusal into a success.
    for (Run *run : started)
        run->runs.wait();
    const auto deadline = std::chrono::steady_clock::now() + timing_.refusal_wait;
    for (Run *run : started) {
        if (run->answered.wait_until(deadline) != std::future_status::ready)
            continue;  // blinking
        if (const int error = run->answered.get())
            return error;
    }
    return 0;
}
