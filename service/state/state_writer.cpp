/*
 * Runs file replacements on a worker thread, passing jobs and outcomes through two optional slots
 * under one mutex. start() fills job_; work() empties it, writes with the mutex released and fills
 * outcome_, which take_outcome() empties. Both sides wait on the same condition variable, each
 * with its own predicate. Callers alternate start() and take_outcome().
 */
#include "state/state_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <sys/eventfd.h>

StateWriter::StateWriter(std::string path, FolderSync sync_folder)
    : path_(std::move(path)), sync_folder_(sync_folder), ready_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (ready_fd_ < 0)
        throw std::runtime_error(std::string("no event descriptor: ") + std::strerror(errno));
    // Started last, so the throw above leaves no thread to join.
    thread_ = std::thread([this] { work(); });
}

StateWriter::~StateWriter()
{
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
    ::close(ready_fd_);
}

void StateWriter::start(std::string text, std::string previous)
{
    {
        const std::lock_guard lock(mutex_);
        job_.emplace(std::move(text), std::move(previous));
    }
    running_ = true;
    wake_.notify_all();
}

DurableWrite StateWriter::take_outcome()
{
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return outcome_.has_value(); });
    DurableWrite outcome = std::move(*outcome_);
    outcome_.reset();
    running_ = false;
    uint64_t count = 0;
    // The worker signals before it releases the mutex, so the count is already there. Reading it
    // resets the descriptor, which then stays unreadable until the next write ends.
    [[maybe_unused]] const ssize_t drained = ::read(ready_fd_, &count, sizeof count);
    return outcome;
}

void StateWriter::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // A job already handed over is written even when asked to quit.
        wake_.wait(lock, [this] { return job_.has_value() || quit_; });
        if (!job_)
            return;
        auto [text, previous] = std::move(*job_);
        job_.reset();
        lock.unlock();
        DurableWrite outcome = write_file_durably(path_, text, previous, sync_folder_);
        lock.lock();
        outcome_ = std::move(outcome);
        wake_.notify_all();
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t signalled = ::write(ready_fd_, &one, sizeof one);
    }
}
