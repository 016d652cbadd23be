#include "devices/host/can_port_writer.h"

#include <net/if.h>

#include "base/service_log.h"
#include "devices/host/kernel_errors.h"
#include "devices/host/served_interfaces.h"

bool CanPortWriter::left_down_by_us(const std::string &ifname) const
{
    const CanTakeDown *entry = record_.find(ifname);
    return entry && entry->found_up;
}

Outcome CanPortWriter::write(const HostLink &link, uint64_t serial, uint16_t interface_, const CanTimingWrite &what,
                             bool fd_capable, bool bring_up)
{
    const std::string name = shown(link.name);
    const bool up_now = link.flags & IFF_UP;
    const bool up_after = up_now || bring_up || left_down_by_us(link.name);
    if (up_now) {
        // What was found, kept from an earlier take-down that never ended.
        CanTakeDown entry{link.name, serial, interface_, true, whole_timing_of(link.can).value_or(WholeCanTiming{})};
        if (const CanTakeDown *earlier = record_.find(link.name))
            entry.found = earlier->found;
        std::string problem;
        if (!record_.add(entry, problem))
            return {TW_STATUS_OPERATION_FAILED,
                    name + " was not touched: taking it down cannot be recorded (" + problem + ")"};
        if (const NetlinkAck ack = kernel_.set_link_up(link.index, false); ack.error) {
            record_.remove(link.name);
            return kernel_refusal(ack, ErrorScope::interface_, name + " cannot be taken down");
        }
    }
    const NetlinkAck ack =
        std::holds_alternative<CanSettings>(what)
            ? kernel_.set_can_settings(link.index, std::get<CanSettings>(what), fd_capable)
            : kernel_.set_whole_can_timing(link.index, std::get<WholeCanTiming>(what), fd_capable);
    if (up_after) {
        if (const NetlinkAck up = kernel_.set_link_up(link.index, true); up.error)
            log_event(name + " cannot be brought up again: " + refusal_text(up.error, up.message));
        else
            record_.remove(link.name);
    }
    if (!ack.error)
        return {};
    Outcome outcome = kernel_refusal(ack, ErrorScope::interface_, "the kernel refused the CAN settings of " + name);
    if (ack.error == EINVAL || ack.error == ERANGE || ack.error == EOPNOTSUPP || ack.error == EDOM)
        outcome.status = TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;  // timing the controller cannot run
    return outcome;
}

Outcome CanPortWriter::bring_up(const HostLink &link)
{
    if (const NetlinkAck ack = kernel_.set_link_up(link.index, true); ack.error)
        return kernel_refusal(ack, ErrorScope::interface_, shown(link.name) + " cannot be brought up");
    record_.remove(link.name);
    return {};
}
