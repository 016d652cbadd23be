/*
 * Splits address text at its last slash and sorts each half by its characters: all digits become
 * an index, a device half starting with the serial prefix becomes a serial number, and the rest is
 * kept as a name. Nothing here looks up whether a device exists; the selectors still have to be
 * matched against a listing. Text that cannot be read ends in a usage_error exception.
 */
#include "address.h"

#include <algorithm>
#include <charconv>

#include "cli_error.h"

namespace {

constexpr std::string_view serial_prefix = "serial:";

bool all_digits(std::string_view text)
{
    // The empty check matters because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// Decimal digits only: from_chars alone would also take a leading "-".
std::optional<uint64_t> parse_decimal(std::string_view text)
{
    if (!all_digits(text))
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value past 64 bits, such as 18446744073709551616, sets error and gives nullopt.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

uint16_t parse_index(std::string_view digits, const char *what)
{
    const auto value = parse_decimal(digits);
    // 65536 parses but fails the range test, while a number too long for 64 bits has no value;
    // both get the same message.
    if (!value || *value > UINT16_MAX)
        throw usage_error(std::string(what) + " index " + std::string(digits)
                          + " is out of range (0 to 65535)");
    return static_cast<uint16_t>(*value);
}

DeviceSelector parse_device(std::string_view text)
{
    DeviceSelector device;
    if (text.empty())
        throw usage_error("the device part of the address is empty");
    if (all_digits(text)) {
        device.kind = DeviceSelector::Kind::Index;
        device.index = parse_index(text, "device");
    } else if (text.starts_with(serial_prefix)) {
        const std::string_view digits = text.substr(serial_prefix.size());
        const auto serial = parse_decimal(digits);
        // A bare "serial:" leaves no digits and throws; it is not retried as a name.
        if (!serial)
            throw usage_error("\"" + std::string(text)
                              + "\" is not a serial number: expected serial:N with N in decimal");
        device.kind = DeviceSelector::Kind::Serial;
        device.serial = *serial;
    } else {
        device.kind = DeviceSelector::Kind::Name;
        device.name = std::string(text);
    }
    return device;
}

InterfaceSelector parse_interface(std::string_view text)
{
    InterfaceSelector interface_;
    if (text.empty())
        throw usage_error("the interface part of the address is empty");
    if (all_digits(text)) {
        interface_.kind = InterfaceSelector::Kind::Index;
        interface_.index = parse_index(text, "interface");
    } else {
        interface_.kind = InterfaceSelector::Kind::Name;
        interface_.name = std::string(text);
    }
    return interface_;
}

} // namespace

Address parse_address(std::string_view text)
{
    if (text.empty())
        throw usage_error("the address is empty");
    Address address;
    // "rack/a/1" gives device "rack/a" and interface "1". "0/" passes empty text to
    // parse_interface, which throws, while "0" leaves interface_ unset.
    const auto slash = text.rfind('/');
    if (slash == std::string_view::npos) {
        address.device = parse_device(text);
        return address;
    }
    address.device = parse_device(text.substr(0, slash));
    address.interface_ = parse_interface(text.substr(slash + 1));
    return address;
}
