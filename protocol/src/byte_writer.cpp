/*
 * Appends integers, raw bytes and length-prefixed text to one growing byte vector, in the layout
 * that ByteReader reads back.
 */
#include "protocol/byte_writer.h"

namespace protocol {
namespace {

// An unsigned number as sizeof(Value) bytes, lowest byte first.
template <typename Value>
void write_little_endian(std::vector<uint8_t> &bytes, Value value)
{
    // Shifts by 0, 8, 16 and so on, so 0x1234 is stored as 34 12.
    for (size_t i = 0; i < sizeof value; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

void ByteWriter::write_u8(uint8_t value)
{
    bytes_.push_back(value);
}

void ByteWriter::write_u16(uint16_t value)
{
    write_little_endian(bytes_, value);
}

void ByteWriter::write_u32(uint32_t value)
{
    write_little_endian(bytes_, value);
}

void ByteWriter::write_u64(uint64_t value)
{
    write_little_endian(bytes_, value);
}

void ByteWriter::write_bytes(std::span<const uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::write_text(std::string_view text)
{
    // The prefix counts bytes, not characters: a single letter that takes two bytes in UTF-8 adds
    // 2.
    write_u16(static_cast<uint16_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

} // namespace protocol
