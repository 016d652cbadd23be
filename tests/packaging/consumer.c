/* A C program outside the tree, built against the installed library with
 * nothing but pkg-config's flags. Exit 0 when the library loads and answers. */
#include <stdio.h>

#include <tidewell/client_api.h>

int main(void)
{
    tw_client_init(); /* no service behind the socket: the outcome does not matter */
    tw_client_shutdown();
    uint16_t count = 0;
    const Ttw_status after_shutdown = tw_scan_for_devices(&count);
    printf("scan after shutdown: %d\n", (int)after_shutdown);
    return after_shutdown == TW_STATUS_INVALID_USAGE ? 0 : 1;
}
