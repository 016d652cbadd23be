#include "devices/host/kernel_errors.h"

#include <cerrno>
#include <cstring>

namespace {

struct ErrnoStatus {
    int error;
    Ttw_status status;
};

// ENODEV is listed apart: its status depends on the scope.
constexpr ErrnoStatus kErrnoStatuses[] = {
    {0, TW_STATUS_SUCCESS},
    {EOPNOTSUPP, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
    {EPERM, TW_STATUS_OPERATION_NOT_PERMITTED},
    {EACCES, TW_STATUS_OPERATION_NOT_PERMITTED},
    {EINVAL, TW_STATUS_INVALID_ARGUMENT},
    {ERANGE, TW_STATUS_INVALID_ARGUMENT},
    {ETIMEDOUT, TW_STATUS_TIMED_OUT},
};

}  // namespace

Ttw_status status_from_errno(int error, ErrorScope scope)
{
    if (error == ENODEV || error == ENXIO)
        return scope == ErrorScope::device ? TW_STATUS_UNKNOWN_DEVICE : TW_STATUS_UNKNOWN_INTERFACE;
    // The first matching row wins; an errno without a row, such as EBUSY, falls through to the
    // general failure.
    for (const ErrnoStatus &entry : kErrnoStatuses)
        if (entry.error == error)
            return entry.status;
    return TW_STATUS_OPERATION_FAILED;
}

std::string refusal_text(int error, const std::string &explanation)
{
    // Copied at once, since strerror() may reuse its buffer.
    std::string text = std::strerror(error);
    if (!explanation.empty())
        text += " (" + explanation + ")";
    return text;
}

Outcome kernel_refusal(const NetlinkAck &ack, ErrorScope scope, const std::string &what)
{
    return {status_from_errno(ack.error, scope), what + ": " + refusal_text(ack.error, ack.message)};
}
