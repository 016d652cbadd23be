/* Sets and reads a configured link-mode word through the client library, for
 * the words no pellionctl setting expresses (half duplex), and for writes that
 * follow each other closer than separate programs can.
 * Usage: kernel_mode_word DEVICE INTERFACE [WORD...]
 * Prints "set STATUS " for each WORD, in turn, then "configured 0xWORD" (or
 * "read STATUS" when the word cannot be read). */
#include <stdio.h>
#include <stdlib.h>

#include <tidewell/client_api.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: kernel_mode_word DEVICE INTERFACE [WORD...]\n");
        return 2;
    }
    const uint16_t device = (uint16_t)strtoul(argv[1], NULL, 0);
    const uint16_t interface_ = (uint16_t)strtoul(argv[2], NULL, 0);
    uint16_t count = 0;
    tw_client_init();
    Ttw_status status = tw_scan_for_devices(&count);
    for (int i = 3; status == TW_STATUS_SUCCESS && i < argc; ++i)
        printf("set %d ", (int)tw_set_eth_interface_mode(device, interface_, (uint16_t)strtoul(argv[i], NULL, 0)));
    uint16_t word = 0;
    status = tw_get_eth_interface_mode(device, interface_, &word);
    if (status == TW_STATUS_SUCCESS)
        printf("configured 0x%04X\n", (unsigned)word);
    else
        printf("read %d\n", (int)status);
    tw_client_shutdown();
    return 0;
}
