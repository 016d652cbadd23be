// pellion-service --dial-stdio [--socket PATH]: the far end of a remote bench.
// Joins standard input and output to the local service's socket (found as a
// client finds it), so a client's ssh carries the protocol unchanged. It
// speaks no protocol itself and needs no privilege: the service admits its
// user as it would any local client.
#pragma once

// True when the command line asks for the bridge (its first argument).
bool is_dial_stdio_request(int argc, char **argv);

// Runs the bridge until either side closes; the exit code. 69 when no service
// answers (with one line on stderr saying where it looked), 2 for a bad
// command line, 0 once the client is done.
int run_dial_stdio(int argc, char **argv);
