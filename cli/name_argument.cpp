#include "name_argument.h"

#include <QString>

#include "cli_error.h"

void check_name_argument(const std::string &name)
{
    if (name.empty())
        throw usage_error("the new name is empty");
    // Decoding turns every malformed sequence into U+FFFD, so only valid
    // UTF-8 encodes back to the same bytes.
    const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        throw usage_error("the new name is not valid UTF-8");
}
