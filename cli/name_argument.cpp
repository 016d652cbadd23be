/*
 * Stops a bad name by throwing a usage error, so a plain return means the name passed both checks.
 */
#include "name_argument.h"

#include "cli_error.h"
#include "tidewell/utf8.h"

void check_name_argument(const std::string &name)
{
    if (name.empty())
        throw usage_error("the new name is empty");
    if (!is_valid_utf8(name))
        throw usage_error("the new name is not valid UTF-8");
}
