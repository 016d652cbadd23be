/*
 * Builds the config as one string, writing each device table directly before its own interface
 * tables, since a TOML `[[device.interface]]` entry belongs to the latest `[[device]]`.
 */
#include "bench_config.h"

#include <cstdio>

std::string bench_config(int devices, int interfaces)
{
    static const char *const kTypes[] = {"T1", "T1S", "T", "CAN", "CAN_FD", "CAN_XL", "LIN"};
    std::string text;
    char line[128];
    for (int d = 0; d < devices; ++d) {
        std::snprintf(line, sizeof line, "[[device]]\nname = \"Bench Unit %03d\"\nserial = %d\n", d, 5000000 + d);
        text += line;
        text += "firmware_version = \"1.0.0 (bench)\"\nfirmware_ean = 4260123459990\nhardware_ean = 4260123459983\n";
        for (int i = 0; i < interfaces; ++i) {
            // The index wraps after seven types: port 7 is T1 again and port 15 is T1S.
            std::snprintf(line, sizeof line, "[[device.interface]]\nname = \"Port %02d\"\ntype = \"%s\"\n", i,
                          kTypes[i % std::size(kTypes)]);
            text += line;
        }
    }
    return text;
}
