/*
 * Keeps one reason string per thread, created on that thread's first use.
 */
#include "refusal_reason.h"

std::string &calling_thread_refusal()
{
    thread_local std::string reason;
    return reason;
}
