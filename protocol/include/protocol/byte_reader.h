// Bounds-checked little-endian reads from a byte span. Every read either takes
// the whole field or fails and leaves the position unchanged: a decoder built
// on it cannot read past its buffer, whatever a length field claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace protocol {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool read_u8(uint8_t &value);
    bool read_u16(uint16_t &value);
    bool read_u32(uint32_t &value);
    bool read_u64(uint64_t &value);
    bool read_bytes(size_t count, std::span<const uint8_t> &out);
    // A u16 length and that many bytes; refused when the length exceeds max_size.
    bool read_text(std::string &value, size_t max_size);

    size_t remaining() const { return bytes_.size() - position_; }
    bool at_end() const { return remaining() == 0; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

} // namespace protocol
