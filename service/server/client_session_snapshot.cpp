// The snapshot: every item asked as its own request would be, through the same
// injected faults and the same handler, so each item's reply is the one a
// per-item call would get.
#include "server/client_session.h"

#include "protocol/snapshot.h"
#include "server/request_handler.h"

void ClientSession::add_snapshot(std::vector<uint8_t> &output)
{
    const auto answer = [this](const protocol::Request &item) {
        if (const auto forced = faults_ ? faults_->forced_status_for(item) : std::nullopt) {
            protocol::Reply refused;
            refused.op = item.op;
            refused.status = *forced;
            return refused;
        }
        std::optional<AppliedChange> change;  // reads only: never filled
        return handle_request(devices_, item, change);
    };
    const std::vector<uint8_t> bytes = protocol::encode_snapshot(protocol::collect_snapshot(answer));
    for (protocol::Reply &reply : protocol::snapshot_replies(bytes))
        add_reply(std::move(reply), output);
}
