// Writes the state file on a thread of its own, so the event loop never waits
// for the disk. One write at a time: the loop starts one, polls ready_fd(),
// and takes the outcome before it starts the next.
//
// A thread, not asynchronous I/O: a durable replace is a chain of blocking
// calls (write, fsync, rename, fsync of the folder) that the kernel offers no
// plain non-blocking form of; one thread that owns the file runs the chain as
// it is, and the loop only hands over a text and later picks up a result.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "state/durable_file.h"

class StateWriter {
public:
    explicit StateWriter(std::string path, FolderSync sync_folder = ::fsync);
    // Lets a write in progress finish, then stops the thread.
    ~StateWriter();
    StateWriter(const StateWriter &) = delete;
    StateWriter &operator=(const StateWriter &) = delete;

    // Starts replacing the file with `text`; `previous` is what it holds now
    // (see write_file_durably). Only while no write is running.
    void start(std::string text, std::string previous);
    // True from start() until the outcome is taken.
    bool running() const { return running_; }
    // Readable once the running write has ended.
    int ready_fd() const { return ready_fd_; }
    // Waits for the running write to end and returns its outcome.
    DurableWrite take_outcome();

private:
    void work();

    const std::string path_;
    const FolderSync sync_folder_;
    int ready_fd_ = -1;
    bool running_ = false;  // the loop's view

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::pair<std::string, std::string>> job_;  // text, previous
    std::optional<DurableWrite> outcome_;
    bool quit_ = false;
    std::thread thread_;
};
