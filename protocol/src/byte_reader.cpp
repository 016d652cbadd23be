/*
 * Reads integers, byte runs and text from the front of a byte span, with one position shared by
 * all the reads. A read that fails leaves that position where it was, and integers wider than a
 * byte get their bounds check from read_bytes.
 */
#include "protocol/byte_reader.h"

namespace protocol {
namespace {

// An unsigned number of sizeof(Value) bytes, lowest byte first.
template <typename Value>
bool read_little_endian(ByteReader &in, Value &value)
{
    std::span<const uint8_t> bytes;
    if (!in.read_bytes(sizeof value, bytes))
        return false;
    value = 0;
    // Runs from the last byte, the most significant, down to the first: 34 12 gives 0x12, then
    // 0x1234.
    for (size_t i = sizeof value; i-- > 0;)
        value = static_cast<Value>((value << 8) | bytes[i]);
    return true;
}

} // namespace

bool ByteReader::read_u8(uint8_t &value)
{
    if (remaining() < 1)
        return false;
    value = bytes_[position_++];
    return true;
}

bool ByteReader::read_u16(uint16_t &value)
{
    return read_little_endian(*this, value);
}

bool ByteReader::read_u32(uint32_t &value)
{
    return read_little_endian(*this, value);
}

bool ByteReader::read_u64(uint64_t &value)
{
    return read_little_endian(*this, value);
}

bool ByteReader::read_bytes(size_t count, std::span<const uint8_t> &out)
{
    if (remaining() < count)
        return false;
    // The result is a view into the reader's input, not a copy, so it must not outlive those
    // bytes.
    out = bytes_.subspan(position_, count);
    position_ += count;
    return true;
}

bool ByteReader::read_text(std::string &value, size_t max_size)
{
    const size_t start = position_;
    uint16_t size = 0;
    std::span<const uint8_t> text;
    if (!read_u16(size) || size > max_size || !read_bytes(size, text)) {
        // The length may already be consumed when the limit or the body fails, so the position
        // goes back to before it.
        position_ = start;
        return false;
    }
    value.assign(text.begin(), text.end());
    return true;
}

} // namespace protocol
