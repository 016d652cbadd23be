#include "base/service_log.h"

#include <cstdio>
#include <string>

void log_event(std::string_view line)
{
    // One write per line so lines from a restart or a crash never interleave.
    std::string text = "pellion-service: ";
    text.append(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}
