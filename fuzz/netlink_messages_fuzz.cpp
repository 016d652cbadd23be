// Fuzz target: the host backend's netlink parsers on arbitrary bytes, as a
// reply, an acknowledgement or a notification could carry them: first the
// input as one message, then as a datagram split into messages the way the
// socket splits one. Each message is handed over as an exact-size copy, so
// any byte read past the end is caught by ASan.
#include <cstddef>
#include <cstdint>

#include "devices/host/ethtool_messages.h"
#include "devices/host/link_mode_mapping.h"
#include "devices/host/netlink_ack.h"
#include "devices/host/rtnl_link_messages.h"

namespace {

void parse_every_way(const NetlinkMessage &message)
{
    if (const auto link = parse_link_message(message)) {
        Ttw_interface_type type{};
        (void)interface_type_of(*link, nullptr, type);
    }
    if (const auto modes = parse_linkmodes(message)) {
        const Ttw_interface_type type = ethernet_type_of(modes->supported);
        (void)configured_word(type, *modes);
        (void)running_word(*modes, true);
    }
    (void)parse_link_removal(message);
    (void)parse_linkstate(message);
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
