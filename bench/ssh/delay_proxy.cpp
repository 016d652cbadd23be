// delay_proxy MS PORT: an ssh ProxyCommand for the remote-bench figures. Joins
// standard input and output to 127.0.0.1:PORT and holds every chunk back MS
// milliseconds in each direction, so a loopback sshd looks 2 x MS away. It
// connects to loopback only.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
};

// One direction: what was read, waiting for its time.
struct Lane {
    int from;
    int to;
    bool open = true;
    std::deque<Chunk> waiting;
};

bool write_all(int fd, const std::vector<char> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: delay_proxy MS PORT\n");
        return 2;
    }
    const auto delay = std::chrono::milliseconds(std::atoi(argv[1]));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[2])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    if (peer < 0 || ::connect(peer, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("delay_proxy: connect");
        return 1;
    }
    const int one = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    Lane lanes[2] = {{STDIN_FILENO, peer, true, {}}, {peer, STDOUT_FILENO, true, {}}};
    for (;;) {
        // Pass on what is due; wait until the next chunk is, or something arrives.
        int timeout = -1;
        for (Lane &lane : lanes) {
            while (!lane.waiting.empty() && lane.waiting.front().due <= Clock::now()) {
                if (!write_all(lane.to, lane.waiting.front().bytes))
                    return 0;
                lane.waiting.pop_front();
            }
            if (!lane.open && lane.waiting.empty() && lane.to == peer)
                ::shutdown(peer, SHUT_WR);
            if (!lane.waiting.empty()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(lane.waiting.front().due - Clock::now());
                timeout = timeout < 0 ? int(left.count()) : std::min(timeout, int(left.count()));
            }
        }
        if (!lanes[1].open && lanes[1].waiting.empty())
            return 0;  // sshd closed and all it said is passed on
        pollfd entries[2] = {{lanes[0].from, short(lanes[0].open ? POLLIN : 0), 0},
                             {lanes[1].from, short(lanes[1].open ? POLLIN : 0), 0}};
        if (::poll(entries, 2, timeout) < 0 && errno != EINTR)
            return 1;
        for (int i = 0; i < 2; ++i) {
            if (!lanes[i].open || entries[i].revents == 0)
                continue;
            std::vector<char> bytes(65536);
            const ssize_t n = ::read(lanes[i].from, bytes.data(), bytes.size());
            if (n <= 0) {
                lanes[i].open = false;
                continue;
            }
            bytes.resize(static_cast<size_t>(n));
            lanes[i].waiting.push_back({Clock::now() + delay, std::move(bytes)});
        }
    }
}
