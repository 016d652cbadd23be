// The service's listening socket: folder 0700, socket 0600, one instance per
// socket path (a lock file beside it), and recovery of a socket file left
// behind by a crashed instance. Removes its socket file when destroyed.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

class ListeningSocket {
public:
    ListeningSocket() = default;
    ListeningSocket(const ListeningSocket &) = delete;
    ListeningSocket &operator=(const ListeningSocket &) = delete;
    ~ListeningSocket();

    // False, with a one-line `error`, when the socket cannot be served: another
    // instance serves it, the path is not a socket, the folder cannot be made.
    // With `group`, its members may connect too: the socket becomes 0660 and
    // its folder 0750, both of that group, before the socket listens, so a
    // member never finds it connectable yet closed to them.
    bool open(const std::string &path, std::optional<gid_t> group, std::string &error);

    int fd() const { return fd_; }

private:
    bool share_with_group(gid_t group, std::string &error);

    std::string path_;
    int fd_ = -1;
    int lock_fd_ = -1;
    ino_t inode_ = 0;  // of our socket file, so we never remove someone else's
};
