#include "held_snapshot.h"

HeldSnapshot::HeldSnapshot(const std::vector<protocol::SnapshotItem> &items)
{
    for (const protocol::SnapshotItem &item : items)
        replies_[{item.request.op, item.request.device, item.request.interface_}] = item.reply;
}

std::optional<protocol::Reply> HeldSnapshot::answer(const protocol::Request &request) const
{
    const auto found = replies_.find({request.op, request.device, request.interface_});
    if (found == replies_.end())
        return std::nullopt;
    return found->second;
}

bool HeldSnapshot::ends_snapshot(protocol::Operation op)
{
    using protocol::Operation;
    switch (op) {
    case Operation::set_device_name:
    case Operation::set_interface_name:
    case Operation::set_eth_interface_mode:
    case Operation::set_can_settings:
    case Operation::restart_can:
    case Operation::identify_device:
    case Operation::identify_interface:
        return true;
    default:
        return false;
    }
}
