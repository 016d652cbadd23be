/* The library's public headers must compile as plain C11. */
#include "tidewell/client_api.h"
#include "tidewell/types.h"

int tidewell_c_header_check(void);
int tidewell_c_header_check(void)
{
    Ttw_interface_status status = {0};
    return (int)sizeof status + TW_STATUS_SUCCESS;
}
