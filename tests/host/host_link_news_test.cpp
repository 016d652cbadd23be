// What the kernel's link notifications make a subscriber's change feed read,
// with real veth interfaces in a private network namespace: an unlisted
// interface nothing, a served one's up/down that interface alone, a newly
// listed one everything.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <poll.h>
#include <string>

#include "devices/host/host_backend.h"
#include "namespace_links.h"
#include "server/change_feed.h"

namespace links = namespace_links;
using namespace std::chrono_literals;

namespace {

void remove_if_present(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (links::ip_link_json(name).find("ifindex") != std::string::npos)
            links::remove(name);
}

// The news once the kernel has announced something (or 2 s passed).
ChangedParts news_after_notification(HostBackend &host)
{
    pollfd entry{host.notification_fd(), POLLIN, 0};
    ::poll(&entry, 1, 2000);
    // A veth pair announces both ends, maybe in more than one batch.
    ::poll(nullptr, 0, 50);
    return host.take_kernel_news();
}

// The serial number of the device serving `name`.
uint64_t serial_of(HostBackend &host, const std::string &name)
{
    uint16_t count = 0;
    host.scan_for_devices(count);
    for (uint16_t d = 0; d < count; ++d) {
        std::string served;
        uint64_t serial = 0;
        host.interface_name(d, 0, served);
        host.serial_number(d, serial);
        if (served == name)
            return serial;
    }
    return 0;
}

} // namespace

TEST(HostLinkNews, ANotificationNamesOnlyWhatAWatcherMustReadAgain)
{
    if (const std::string why = links::enter(); !why.empty())
        GTEST_SKIP() << why;
    remove_if_present({"nl-a", "nl-b", "nl-c", "nu-a"});
    // Listed: nl-a and nl-b; their peers (np-*) and nu-a are not.
    for (const char *end : {"a", "b"}) {
        links::create_veth(std::string("nl-") + end, std::string("np-") + end);
        links::set_up(std::string("np-") + end, true);
        links::set_up(std::string("nl-") + end, true);
    }
    links::create_veth("nu-a", "nu-ap");
    links::set_up("nu-ap", true);

    HostBackend host(HostSelection{{"nl-*"}, {}}, PersistedState{}, {});
    std::string error;
    ASSERT_TRUE(host.start(error)) << error;
    const uint64_t b = serial_of(host, "nl-b");
    ASSERT_NE(b, 0u);
    news_after_notification(host);

    struct Case {
        const char *what;
        std::function<void()> change;
        bool everything;
        std::set<std::pair<uint64_t, uint16_t>> interfaces;
    };
    const Case cases[] = {
        {"an unlisted interface up", [] { links::set_up("nu-a", true); }, false, {}},
        {"an unlisted interface down", [] { links::set_up("nu-a", false); }, false, {}},
        {"a served interface down", [] { links::set_up("nl-b", false); }, false, {{b, 0}}},
        {"a served interface up", [] { links::set_up("nl-b", true); }, false, {{b, 0}}},
        {"a listed interface appears", [] { links::create_veth("nl-c", "np-c"); }, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const ChangedParts news = news_after_notification(host);
        EXPECT_EQ(news.everything, c.everything);
        EXPECT_EQ(news.interfaces, c.interfaces);
    }

    // The feed reads what the news names and tells the one change.
    ChangeFeed feed;
    feed.start({&host});
    links::set_up("nl-b", false);
    feed.look_at(news_after_notification(host));
    const std::vector<protocol::Event> events = feed.update({&host}, std::chrono::steady_clock::now() + 1s);
    EXPECT_EQ(events, (std::vector<protocol::Event>{{TW_CHANGE_LINK, b, 0}}));

    for (const char *name : {"nl-a", "nl-b", "nl-c", "nu-a"})
        links::remove(name);
}
