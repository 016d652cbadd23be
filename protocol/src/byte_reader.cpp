#include "protocol/byte_reader.h"

namespace protocol {

bool ByteReader::read_u8(uint8_t &value)
{
    if (remaining() < 1)
        return false;
    value = bytes_[position_++];
    return true;
}

bool ByteReader::read_u16(uint16_t &value)
{
    if (remaining() < 2)
        return false;
    value = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return true;
}

bool ByteReader::read_u32(uint32_t &value)
{
    if (remaining() < 4)
        return false;
    value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes_[position_ + static_cast<size_t>(i)];
    position_ += 4;
    return true;
}

bool ByteReader::read_u64(uint64_t &value)
{
    if (remaining() < 8)
        return false;
    value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes_[position_ + static_cast<size_t>(i)];
    position_ += 8;
    return true;
}

bool ByteReader::read_bytes(size_t count, std::span<const uint8_t> &out)
{
    if (remaining() < count)
        return false;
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
        position_ = start;
        return false;
    }
    value.assign(text.begin(), text.end());
    return true;
}

} // namespace protocol
