// A 10BASE-T1S multidrop segment as a whole: what is wrong with its members'
// PLCA settings together (which no single port can see), and each member's
// PLCA status as the standard has it. The service answers both for simulated
// segments and for host ports the configuration declares as one segment.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tidewell/plca_settings.h"

struct PlcaSegmentMember {
    std::string label;  // how the findings name the member, e.g. its address or name
    PlcaSettings settings;
};

// The segment's problems as short texts, in this order, each once:
// "no coordinator"; "two coordinators: a, b" ("3 coordinators: ..." for
// more); "node id 3 used twice: b, c" ("used 3 times"); "node id 9 at or
// above the node count 8: d" (against the coordinator's count, when there
// is exactly one). Only members running PLCA (plca_running) count; a segment
// on which none runs it has no problems (it runs without PLCA). Members are
// named in their order in `members`.
std::vector<std::string> plca_segment_problems(std::span<const PlcaSegmentMember> members);

// Whether a member's PLCA status is up: it runs PLCA and a coordinator (node
// id 0, PLCA on) is on the same segment, itself included.
bool plca_member_up(const PlcaSettings &member, std::span<const PlcaSegmentMember> segment);
