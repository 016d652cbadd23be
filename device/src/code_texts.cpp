/*
 * Turns the library's status, type, link state and mode codes into display text. Status names come
 * from expanding the library's own status map, types and link states from plain switches with a
 * fallback text. A mode word can hold several bits, so its text is put together from a table, one
 * bit at a time.
 */
#include "tidewell/code_texts.h"

#include <array>

QString tw_status_type_to_str(Ttw_status statusValue)
{
    switch (statusValue) {
// Each map row becomes one case. A row without text leaves the switch and ends in the same numeric
// text as a value that has no row.
#define TW_STATUS_TEXT_ROW(name, value, has_text) \
    case value:                                   \
        if (has_text)                             \
            return QStringLiteral(#name);         \
        break;
        TW_STATUS_MAP(TW_STATUS_TEXT_ROW)
#undef TW_STATUS_TEXT_ROW
    default:
        break;
    }
    return QStringLiteral("TW_STATUS_UNKNOWN_VALUE (%1)").arg(unsigned(statusValue));
}

QString tw_interface_type_to_str(Ttw_interface_type interface_type)
{
    switch (interface_type) {
    case TW_INTERFACE_T1: return QStringLiteral("100/1000 BASE-T1 Ethernet");
    case TW_INTERFACE_T1S: return QStringLiteral("10BASE-T1S Ethernet");
    case TW_INTERFACE_T: return QStringLiteral("10/100/1000 BASE-T Ethernet");
    case TW_INTERFACE_CAN: return QStringLiteral("CAN");
    case TW_INTERFACE_CAN_FD: return QStringLiteral("CAN FD");
    case TW_INTERFACE_CAN_XL: return QStringLiteral("CAN XL");
    case TW_INTERFACE_LIN: return QStringLiteral("LIN");
    default: return QStringLiteral("Unknown type");
    }
}

QString tw_interface_link_state_to_str(Ttw_eth_link_state link_state)
{
    switch (link_state) {
    case TW_ETH_LINK_STATE_DOWN: return QStringLiteral("Link down");
    case TW_ETH_LINK_STATE_UP: return QStringLiteral("Link up");
    default: return QStringLiteral("Unknown link state");
    }
}

QString tw_interface_link_mode_to_str(uint16_t link_mode)
{
    struct Fragment {
        uint16_t bit;
        const char *text;
    };
    // Display order, not bit order: full before half duplex, leader before follower.
    static constexpr std::array<Fragment, 10> fragments{{
        {TW_ETH_LINK_MODE_10MBIT, "10MBIT | "},
        {TW_ETH_LINK_MODE_100MBIT, "100MBIT | "},
        {TW_ETH_LINK_MODE_1000MBIT, "1000MBIT | "},
        {TW_ETH_LINK_MODE_DUPLEX_FULL, "FULL_DUPLEX | "},
        {TW_ETH_LINK_MODE_DUPLEX_HALF, "HALF_DUPLEX | "},
        {TW_ETH_LINK_MODE_LEADER, "LINK_MODE_LEADER | "},
        {TW_ETH_LINK_MODE_FOLLOWER, "LINK_MODE_FOLLOWER | "},
        {TW_ETH_LINK_MODE_ANEG, "ANEG | "},
        {TW_ETH_LINK_MODE_PREFER, "PREFER | "},
        {TW_ETH_LINK_MODE_LEGACY, "LEGACY | "},
    }};
    QString text;
    // Each fragment brings its own separator: 100MBIT with LEADER gives "100MBIT |
    // LINK_MODE_LEADER | ", and the last three characters are cut below. Bits without a table
    // entry add nothing, so a word with none of these bits gives an empty text.
    for (const Fragment &f : fragments) {
        if (link_mode & f.bit)
            text += QLatin1String(f.text);
    }
    if (text.endsWith(QLatin1String(" | ")))
        text.chop(3);
    return text;
}
