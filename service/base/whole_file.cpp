/*
 * Reads a file in chunks with POSIX calls and appends the bytes to the caller's string.
 */
#include "base/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool read_whole_file(const std::string &path, std::string &text, int &error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // errno is copied before ::close below, which may overwrite it.
            error = errno;
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return got == 0;
}
