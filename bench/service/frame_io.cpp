/*
 * Moves whole frames over a stream socket, where a single read or send may carry just part of the
 * data. Both directions therefore loop until the full count has passed, and a frame is read as a
 * fixed-size header followed by as many bytes as it announces.
 */
#include "frame_io.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/byte_reader.h"
#include "protocol/frame.h"

namespace {

bool read_exact(int fd, uint8_t *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed, which fails the read even midway through a frame.
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

bool read_frame(int fd, std::vector<uint8_t> &payload)
{
    uint8_t header[protocol::kFrameHeaderSize];
    if (!read_exact(fd, header, sizeof header))
        return false;
    uint32_t length = 0;
    protocol::ByteReader reader(header);
    // Checked before the resize, so a corrupt length cannot trigger a huge allocation. Length 0
    // passes and gives an empty payload.
    if (!reader.read_u32(length) || length > protocol::kMaxPayloadSize)
        return false;
    payload.resize(length);
    return read_exact(fd, payload.data(), length);
}

bool write_all(int fd, const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return; a plain send would raise SIGPIPE and
        // end the process.
        const ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

int connect_unix(const std::filesystem::path &socket_path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = socket_path.string();
    // `>=` keeps room for the terminating zero.
    if (text.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
