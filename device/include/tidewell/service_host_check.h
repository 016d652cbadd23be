// A bench named on a command line (-H): checked as the client library will
// read it from $PELLION_HOST (an ssh:// address, or an alias in the bench
// aliases file), so that a bad one is a usage error before any library call.
#pragma once

#include <string>

// Empty when the library can read `host`; otherwise one line saying what is wrong.
std::string service_host_error(const std::string &host);
