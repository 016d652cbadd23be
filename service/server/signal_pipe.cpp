/*
 * The handler writes the signal's number as one byte to a pipe, and take_signal() reads it back
 * outside the handler. install_signal_pipe() must run first, as both ends are -1 until then.
 */
#include "server/signal_pipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

int pipe_fds[2] = {-1, -1};

extern "C" void on_signal(int number)
{
    // The handler may interrupt code that is about to read errno, so write() must not change it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t ignored = ::write(pipe_fds[1], &byte, 1);
    errno = saved;
}

} // namespace

bool install_signal_pipe()
{
    if (::pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    return true;
}

int signal_pipe_fd()
{
    return pipe_fds[0];
}

int take_signal()
{
    unsigned char byte = 0;
    return ::read(pipe_fds[0], &byte, 1) == 1 ? byte : 0;
}
