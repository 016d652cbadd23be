#include "devices/host/port_identifier.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
}

struct PortIdentifier::Run {
    std::string ifname;
    uint64_t ticket = 0;  // its place in the order ports were asked in
    // Guarded by the identifier's mutex:
    std::optional<Clock::time_point> asked_at;  // when its request under way began
    bool may_blink = false;  // that request was made as a turn, not while one of ours blinks
    bool answered = false;   // its first request came back (or it joined the line without one)
    int answer = 0;          // a refusal, or 0 (blinked, or waiting its turn)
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
    changed_.notify_all();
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

bool PortIdentifier::earlier_unanswered(const Run &run) const
{
    return !unanswered_.empty() && *unanswered_.begin() < run.ticket;
}

void PortIdentifier::join_line(Run &run)
{
    // By when it was asked, however late its thread ran, and before it is
    // answered, so a repeated request finds it.
    const auto place = std::find_if(waiting_.begin(), waiting_.end(),
                                    [&](const Run *other) { return other->ticket > run.ticket; });
    waiting_.insert(place, &run);
}

void PortIdentifier::answer(Run &run, int error)
{
    run.answered = true;
    run.answer = error;
    unanswered_.erase(run.ticket);
}

int PortIdentifier::ask(Run &run, uint32_t seconds, Lock &lock)
{
    run.asked_at = Clock::now();
    lock.unlock();
    changed_.notify_all();
    const int error = blink_(run.ifname, seconds);
    lock.lock();
    if (turn_ == &run)
        turn_ = nullptr;
    return error;
}

int PortIdentifier::ask_first(Run &run, uint32_t seconds, Lock &lock)
{
    for (;;) {
        if (stopping_) {
            answer(run, 0);
            return ECANCELED;
        }
        if (turn_) {
            // One of ours may blink: once it has run long enough to be
            // blinking, the kernel can only refuse this port or find it busy.
            const auto blinking = *turn_->asked_at + timing_.refusal_wait;
            if (Clock::now() >= blinking)
                break;
            changed_.wait_until(lock, blinking);
            continue;
        }
        if (!waiting_.empty() && waiting_.front()->ticket < run.ticket) {
            // Ports asked before it wait (another program blinks, or the
            // kernel is between two of ours): asking now could jump them.
            join_line(run);
            answer(run, 0);
            return EBUSY;
        }
        if (!earlier_unanswered(run)) {
            run.may_blink = true;
            turn_ = &run;
            break;
        }
        changed_.wait(lock);  // the ports asked before it go first
    }
    const int error = ask(run, seconds, lock);
    if (error == EBUSY)
        join_line(run);
    answer(run, error == EBUSY ? 0 : error);
    return error;
}

int PortIdentifier::take_turns(Run &run, uint32_t seconds, Lock &lock)
{
    std::optional<Clock::time_point> first_turn;
    for (;;) {
        // Its turn: first in line, none of ours in the kernel that may blink,
        // and every port asked before it answered.
        changed_.wait(lock, [&] {
            return stopping_ || (waiting_.front() == &run && !turn_ && !earlier_unanswered(run));
        });
        const auto now = Clock::now();
        if (!first_turn)
            first_turn = now;
        if (stopping_ || now - *first_turn >= timing_.give_up) {
            waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &run));
            return stopping_ ? ECANCELED : EBUSY;
        }
        // It stays first in line while it asks, so no one asks before it.
        turn_ = &run;
        const int error = ask(run, seconds, lock);
        if (error != EBUSY) {
            waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &run));
            return error;
        }
        changed_.notify_all();
        // Another program's blink: first in line still, ask again shortly.
        changed_.wait_for(lock, timing_.retry, [&] { return stopping_; });
    }
}

void PortIdentifier::run(Run &run, uint32_t seconds)
{
    Lock lock(mutex_);
    int error = ask_first(run, seconds, lock);
    changed_.notify_all();
    if (error == EBUSY) {
        error = take_turns(run, seconds, lock);
        lock.unlock();
        changed_.notify_all();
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
            unanswered_.insert(run->ticket);
        }
        Run &entry = *run;
        run->thread = std::thread([this, &entry, seconds] { this->run(entry, seconds); });
        started.push_back(run.get());
        runs_.push_back(std::move(run));
    }
    // Each port is answered, or its request has gone unanswered long enough
    // to be taken as blinking; the clock starts once its thread asks, so a
    // busy machine that is slow to run them cannot turn a refusal into a success.
    Lock lock(mutex_);
    for (;;) {
        const auto now = Clock::now();
        bool settled = true;
        std::optional<Clock::time_point> wake;
        for (const Run *run : started) {
            if (run->answered)
                continue;
            if (!run->asked_at) {
                settled = false;  // waiting for its place to ask
                continue;
            }
            const auto until = *run->asked_at + (run->may_blink ? timing_.refusal_wait : timing_.probe_wait);
            if (now >= until)
                continue;
            settled = false;
            wake = wake ? std::min(*wake, until) : until;
        }
        if (settled)
            break;
        if (wake)
            changed_.wait_until(lock, *wake);
        else
            changed_.wait(lock);
    }
    for (const Run *run : started)
        if (run->answered && run->answer)
            return run->answer;
    return 0;
}
