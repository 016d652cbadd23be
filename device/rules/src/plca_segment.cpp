#include "tidewell/plca_segment.h"

#include <map>

namespace {

bool is_coordinator(const PlcaSettings &settings)
{
    return plca_running(settings) && settings.node_id == kPlcaCoordinatorNodeId;
}

std::string joined(const std::vector<std::string> &labels)
{
    std::string text;
    for (const std::string &label : labels)
        text += (text.empty() ? "" : ", ") + label;
    return text;
}

std::string times(size_t count)
{
    return count == 2 ? "twice" : std::to_string(count) + " times";
}

}  // namespace

std::vector<std::string> plca_segment_problems(std::span<const PlcaSegmentMember> members)
{
    std::vector<const PlcaSegmentMember *> running;
    for (const PlcaSegmentMember &member : members)
        if (plca_running(member.settings))
            running.push_back(&member);
    if (running.empty())
        return {};

    std::vector<std::string> problems;
    std::vector<const PlcaSegmentMember *> coordinators;
    // Followers by node id, ordered, so the findings come out the same every time.
    std::map<uint32_t, std::vector<std::string>> followers;
    for (const PlcaSegmentMember *member : running) {
        if (is_coordinator(member->settings))
            coordinators.push_back(member);
        else
            followers[member->settings.node_id].push_back(member->label);
    }
    if (coordinators.empty())
        problems.push_back("no coordinator");
    if (coordinators.size() > 1) {
        std::vector<std::string> labels;
        for (const PlcaSegmentMember *coordinator : coordinators)
            labels.push_back(coordinator->label);
        problems.push_back((labels.size() == 2 ? std::string("two") : std::to_string(labels.size())) +
                           " coordinators: " + joined(labels));
    }
    for (const auto &[node_id, labels] : followers)
        if (labels.size() > 1)
            problems.push_back("node id " + std::to_string(node_id) + " used " + times(labels.size()) + ": " +
                               joined(labels));
    // Only the coordinator's node count matters: it alone cycles through the ids.
    if (coordinators.size() == 1) {
        const uint32_t count = coordinators.front()->settings.node_count;
        for (const auto &[node_id, labels] : followers)
            if (node_id >= count)
                problems.push_back("node id " + std::to_string(node_id) + " at or above the node count " +
                                   std::to_string(count) + ": " + joined(labels));
    }
    return problems;
}

bool plca_member_up(const PlcaSettings &member, std::span<const PlcaSegmentMember> segment)
{
    if (!plca_running(member))
        return false;
    if (is_coordinator(member))
        return true;
    for (const PlcaSegmentMember &other : segment)
        if (is_coordinator(other.settings))
            return true;
    return false;
}
