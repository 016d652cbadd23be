// Little-endian appends to a growing byte vector; the encoding side of ByteReader.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace protocol {

class ByteWriter {
public:
    void write_u8(uint8_t value);
    void write_u16(uint16_t value);
    void write_u32(uint32_t value);
    void write_u64(uint64_t value);
    void write_bytes(std::span<const uint8_t> bytes);
    // A u16 length and the bytes; the caller keeps text below 65536 bytes.
    void write_text(std::string_view text);

    const std::vector<uint8_t> &bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace protocol
