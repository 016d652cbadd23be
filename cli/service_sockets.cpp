#include "service_sockets.h"

#include <sys/stat.h>

#include "tidewell/client_api.h"

std::vector<SocketLook> service_sockets_looked_at()
{
    std::vector<SocketLook> looks;
    char path[4097];  // PATH_MAX and its NUL
    for (uint16_t index = 0; tw_get_service_socket(index, path, sizeof path) == TW_STATUS_SUCCESS; ++index) {
        struct stat info {};
        looks.push_back({path, ::stat(path, &info) == 0 && S_ISSOCK(info.st_mode)});
    }
    return looks;
}
