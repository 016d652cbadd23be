// Turns SIGTERM, SIGINT and SIGHUP into bytes on a pipe that the event loop
// polls, so no work happens inside a signal handler. (SIGPIPE is ignored from
// the first line of main on.)
#pragma once

// Installs the handlers; false when the pipe cannot be made.
bool install_signal_pipe();

// The pipe's read end, non-blocking.
int signal_pipe_fd();

// The next signal number waiting on the pipe, or 0 when none is.
int take_signal();
