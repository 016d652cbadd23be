#include "devices/host/link_news.h"

void LinkNews::take_over(uint64_t serial, uint16_t interface_, HostLink &served, const HostLink &now)
{
    if (served.flags == now.flags && served.alias == now.alias)
        return;
    served.flags = now.flags;
    served.alias = now.alias;
    news_.interfaces.insert({serial, interface_});
}
