#include "server/group_commit.h"

#include <algorithm>

#include "base/service_log.h"

GroupCommit::GroupCommit(DeviceBackends backends, StateStore &store, StateWriter &writer)
    : backends_(std::move(backends)), store_(store), writer_(writer)
{
}

std::vector<GroupCommit::Touched>::iterator GroupCommit::find_touched(const StateChange &change)
{
    return std::find_if(touched_.begin(), touched_.end(),
                        [&](const Touched &entry) { return entry.durable.same_target(change); });
}

Outcome GroupCommit::complete(const AppliedChange &applied)
{
    // Each backend carries out only its own changes and passes the others.
    for (DeviceBackend *backend : backends_)
        if (Outcome outcome = backend->complete(applied); outcome.failed())
            return outcome;
    return {};
}

void GroupCommit::submit(AppliedChange applied, Waiter waiter)
{
    const auto found = find_touched(applied.change);
    if (found == touched_.end())
        touched_.push_back({applied.undo, 1});  // the value it replaced is the durable one
    else
        ++found->pending;
    waiting_.push_back({std::move(applied), waiter});
    if (!writer_.running())
        start_write();
}

void GroupCommit::start_write()
{
    writing_ = std::move(waiting_);
    waiting_.clear();
    writing_state_ = store_.state();
    for (const Pending &pending : writing_)
        record_change(writing_state_, pending.applied.change);
    writer_.start(format_state(writing_state_), format_state(store_.state()));
}

std::vector<GroupCommit::Answer> GroupCommit::finish_write()
{
    const DurableWrite outcome = writer_.take_outcome();
    if (outcome.written)
        store_.adopt(std::move(writing_state_));
    if (outcome.written && !outcome.problem.empty())
        log_event("state file " + store_.path() + " written, but: " + outcome.problem);

    std::vector<Answer> answers;
    std::vector<Pending> put_back;
    for (auto pending = writing_.begin(); pending != writing_.end(); ++pending) {
        const AppliedChange &applied = pending->applied;
        const auto entry = find_touched(applied.change);
        Outcome answer = pending->refused.value_or(Outcome{});
        if (!outcome.written) {
            log_event(applied.description + " refused: " + outcome.problem);
            if (!pending->refused)
                answer = {TW_STATUS_OPERATION_FAILED,
                          "the change could not be stored (the state file cannot be written), so nothing changed"};
        } else if (!pending->refused) {
            answer = complete(applied);
            const bool superseded = std::any_of(pending + 1, writing_.end(), [&](const Pending &later) {
                return later.applied.change.same_target(applied.change);
            });
            if (answer.failed() && !superseded) {
                // The file holds a value the device does not: the next write
                // puts the file's previous value back, and only then is the
                // client told. The change stays pending until then.
                put_back.push_back({{entry->durable, entry->durable, applied.description, {}}, pending->waiter, answer});
                continue;
            }
            if (!answer.failed()) {
                log_event(applied.description);
                entry->durable = applied.change;
            }
        }
        // The last pending change gone: the value served is now the file's,
        // or is made the file's again (after a failed write, or a change the
        // device refused and the file has taken back).
        if (--entry->pending == 0) {
            if (!outcome.written || pending->refused)
                for (DeviceBackend *backend : backends_)
                    backend->restore(entry->durable);
            touched_.erase(entry);
        }
        answers.push_back({pending->waiter, std::move(answer)});
    }
    writing_.clear();
    // Before the changes that wait: a later change of the same value wins.
    waiting_.insert(waiting_.begin(), std::make_move_iterator(put_back.begin()),
                    std::make_move_iterator(put_back.end()));
    if (!waiting_.empty())
        start_write();
    return answers;
}

PersistedState GroupCommit::served_state() const
{
    PersistedState state = store_.state();
    for (const auto *group : {&writing_, &waiting_})
        for (const Pending &pending : *group)
            record_change(state, pending.applied.change);
    return state;
}
