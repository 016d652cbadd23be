// Fuzz target: the host backend's netlink parsers on arbitrary bytes, as a
// reply, an acknowledgement or a notification could carry them (link
// messages, link modes, link state with its diagnostics, cable-test notices,
// PLCA, the family lookup, acknowledgements): first the input as one message,
// then as a datagram split into messages the way the socket splits one. Each
// message is handed over as an exact-size copy, so any byte read past the end
// is caught by ASan.
#include <cstddef>
#include <cstdint>

#include "devices/host/cable_test_messages.h"
#include "devices/host/can_timing_check.h"
#include "devices/host/ethtool_messages.h"
#include "devices/host/ethtool_request.h"
#include "devices/host/link_mode_mapping.h"
#include "devices/host/linkstate_messages.h"
#include "devices/host/netlink_ack.h"
#include "devices/host/plca_messages.h"
#include "devices/host/rtnl_link_messages.h"
#include "tidewell/phy_diagnostics.h"
#include "tidewell/plca_segment.h"

namespace {

void parse_every_way(const NetlinkMessage &message)
{
    if (const auto link = parse_link_message(message)) {
        Ttw_interface_type type{};
        (void)interface_type_of(*link, nullptr, type);
        // What a CAN controller's limits and clock, as read, make of settings.
        std::string runs;
        for (const CanSettings &asked : {CanSettings{950000, 0, 0, 0, 0}, CanSettings{920000, 600, 2000000, 750, 0}}) {
            (void)check_can_timing(link->can, asked, link->name, runs);
            (void)runs_as_written(link->can, asked);
        }
        (void)whole_timing_of(link->can);
    }
    if (const auto modes = parse_linkmodes(message)) {
        const Ttw_interface_type type = ethernet_type_of(modes->supported);
        (void)configured_word(type, *modes);
        (void)running_word(*modes, true);
    }
    (void)parse_link_removal(message);
    (void)parse_linkstate(message);
    // The diagnostics, through the rules that turn them into what a port shows.
    if (const auto state = parse_linkstate_info(message)) {
        const bool up = state->link.value_or(false);
        if (const auto quality = signal_quality(up, state->sqi, state->sqi_max))
            (void)signal_quality_text(*quality);
        if (const auto reason = link_down_reason(up, state->ext_state, state->ext_substate)) {
            (void)link_down_reason_word(reason->state);
            (void)link_down_detail_word(*reason);
        }
    }
    if (const auto notice = parse_cable_test_notice(message))
        for (const CablePairResult &pair : notice->pairs) {
            (void)cable_pair_name(pair.pair);
            (void)cable_test_result_word(pair.result);
            if (pair.fault_length_cm)
                (void)fault_length_text(*pair.fault_length_cm);
        }
    if (const auto config = parse_plca_config(message)) {
        const PlcaSegmentMember member{"fuzz", plca_settings_of(*config)};
        (void)check_plca_settings(member.settings);
        (void)plca_segment_problems({&member, 1});
    }
    (void)parse_plca_status(message);
    if (const auto commands = parse_family_commands(message))
        (void)plca_absence_of(95, *commands);
    (void)parse_family_id(message);
    (void)parse_ack(message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const NetlinkMessage input(data, data + size);
    parse_every_way(input);
    for (const auto bytes : messages_in(input))
        parse_every_way(NetlinkMessage(bytes.begin(), bytes.end()));
    return 0;
}
