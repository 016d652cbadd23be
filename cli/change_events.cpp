#include "change_events.h"

#include <cerrno>
#include <poll.h>
#include <pthread.h>

#include "tidewell/client_api.h"

ChangeEvents::~ChangeEvents()
{
    if (fd_ >= 0)
        tw_unsubscribe_changes();
}

Ttw_status ChangeEvents::subscribe()
{
    return tw_subscribe_changes(&fd_);
}

ChangeEvents::Wait ChangeEvents::wait(volatile std::sig_atomic_t &interrupted)
{
    changes_.clear();
    // SIGINT and SIGTERM stay blocked except inside ppoll, so one arriving
    // just before the wait still ends it instead of being slept through.
    sigset_t signals, before;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    Wait outcome = Wait::changes;
    while (changes_.empty()) {
        if (interrupted) {
            outcome = Wait::interrupted;
            break;
        }
        pollfd entry{fd_, POLLIN, 0};
        if (::ppoll(&entry, 1, nullptr, &before) < 0 && errno != EINTR) {
            outcome = Wait::ended;
            break;
        }
        if (entry.revents == 0)
            continue;
        // Everything that has arrived, so the descriptor is quiet again.
        Ttw_change change{};
        change.struct_size = sizeof change;
        Ttw_status status = TW_STATUS_SUCCESS;
        while ((status = tw_read_change(&change, 0)) == TW_STATUS_SUCCESS)
            changes_.push_back(change);
        if (status != TW_STATUS_TIMED_OUT) {
            fd_ = -1;  // the library ended the subscription
            outcome = Wait::ended;
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return outcome;
}
