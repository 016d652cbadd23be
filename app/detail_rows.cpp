/*
 * Runs a library read and its conversion to rows inside one shared wrapper, which reports a failed
 * read and passes the exception on.
 */
#include "detail_rows.h"

#include "tidewell/diagnostic_line.h"

namespace {

template <typename Read>
std::vector<DetailRow> rows_or_console_line(Read read)
{
    try {
        return read();
    } catch (const DetailReadError &error) {
        write_diagnostic_line(error.libraryFunction(), error.status());
        // Rethrows the same exception, so the caller must still catch it and can take its message.
        throw;
    }
}

} // namespace

std::vector<DetailRow> read_device_detail_rows(uint16_t device)
{
    return rows_or_console_line(
        [&] { return device_detail_rows(read_device_details(device, IdentifyFirst::Yes)); });
}

std::vector<DetailRow> read_interface_detail_rows(uint16_t device, uint16_t interface_)
{
    return rows_or_console_line(
        [&] { return interface_detail_rows(read_interface_details(device, interface_)); });
}
