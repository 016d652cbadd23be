// pellionctl -H/--host: the bench the library is pointed at, checked before
// any library call so a bad address is a usage error (exit 2), not an
// unreachable service.
#pragma once

#include <string>

// Empty when `host` is an ssh:// address or an alias in the aliases file;
// otherwise one line saying what is wrong.
std::string host_argument_error(const std::string &host);

// True when the library will reach the service through $PELLION_HOST.
bool service_is_remote();
