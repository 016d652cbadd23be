// The library's connection behaviour: lifecycle, absent, hung, killed and
// misbehaving services, each giving its status, and recovery without a new init.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "protocol/frame.h"
#include "protocol/messages.h"
#include "service_fixture.h"
#include "tidewell/client_api.h"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Sets PELLION_CALL_TIMEOUT_MS for one test; the library reads it at init.
class CallTimeout {
public:
    explicit CallTimeout(int ms) { ::setenv("PELLION_CALL_TIMEOUT_MS", std::to_string(ms).c_str(), 1); }
    ~CallTimeout() { ::unsetenv("PELLION_CALL_TIMEOUT_MS"); }
};

// Ends the library after each test, whatever the test did.
class ConnectionTest : public ::testing::Test {
protected:
    void TearDown() override { tw_client_shutdown(); }
};

milliseconds elapsed_since(steady_clock::time_point start)
{
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

// A deliberately wrong service on a real socket: it greets properly, does
// `after_hello(fd)`, and answers the first request with `on_request(fd)`.
class RogueService {
public:
    // `capture`, when given, receives every byte the client sent; read it
    // after the rogue is gone.
    RogueService(const std::string &path, std::function<void(int)> after_hello, std::function<void(int)> on_request,
                 std::vector<uint8_t> *capture = nullptr, protocol::HelloReply greeting = {})
        : after_hello_(std::move(after_hello)), on_request_(std::move(on_request)), capture_(capture),
          greeting_(greeting)
    {
        listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (::bind(listen_fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listen_fd_, 4) != 0)
            throw std::runtime_error("rogue service cannot listen");
        thread_ = std::thread([this] { serve_one(); });
    }
    ~RogueService()
    {
        stopping_ = true;
        ::shutdown(listen_fd_, SHUT_RDWR);
        thread_.join();
        ::close(listen_fd_);
    }

private:
    void serve_one()
    {
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0)
            return;
        std::vector<uint8_t> input;
        uint8_t buffer[512];
        ssize_t got = 0;
        auto next_frame = [&] {
            for (;;) {
                const auto scan = protocol::scan_frame(input);
                if (scan.status == protocol::FrameStatus::complete) {
                    input.erase(input.begin(), input.begin() + static_cast<long>(scan.frame_size));
                    return true;
                }
                if ((got = ::recv(fd, buffer, sizeof buffer, 0)) <= 0)
                    return false;
                input.insert(input.end(), buffer, buffer + got);
                if (capture_)
                    capture_->insert(capture_->end(), buffer, buffer + got);
            }
        };
        if (next_frame()) {  // the hello
            const auto greeting = protocol::encode_framed(greeting_);
            ::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL);
            after_hello_(fd);
            if (next_frame())
                on_request_(fd);
            // Hold the connection open until the test is done with it.
            while (!stopping_) {
                ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                std::this_thread::sleep_for(5ms);
            }
        }
        ::close(fd);
    }

    std::function<void(int)> after_hello_;
    std::function<void(int)> on_request_;
    std::vector<uint8_t> *capture_;
    protocol::HelloReply greeting_;
    int listen_fd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

void send_raw(int fd, std::vector<uint8_t> bytes)
{
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

} // namespace

TEST_F(ConnectionTest, CallsBeforeInitAndAfterShutdownAreRefused)
{
    ServiceFixture service;
    service.start();
    uint16_t count = 0;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_INVALID_USAGE);
    tw_client_shutdown();  // without init: harmless
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    tw_client_shutdown();
    tw_client_shutdown();  // twice: harmless
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_INVALID_USAGE);
    EXPECT_EQ(tw_identify_device(0), TW_STATUS_INVALID_USAGE);
}

TEST_F(ConnectionTest, AbsentServiceThenServiceComesUp)
{
    ServiceFixture service;  // folder and socket path, not started yet
    EXPECT_EQ(tw_client_init(), TW_STATUS_UNABLE_TO_CONNECT);
    uint16_t count = 0;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_UNABLE_TO_CONNECT);

    service.start();
    std::this_thread::sleep_for(1100ms);  // past the reconnect hold-off
    // Still initialised: the call connects on demand.
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    EXPECT_GE(count, 3);
}

TEST_F(ConnectionTest, NoSocketAvailable)
{
    ServiceFixture service;
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    tw_client_shutdown();  // no open connection; init again below without connecting
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    std::vector<int> hogs;
    rlimit low = original;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = ::dup(0)) >= 0;)  // take every descriptor below the limit
        hogs.push_back(fd);
    const Ttw_status status = tw_client_init();
    for (const int fd : hogs)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &original);
    EXPECT_EQ(status, TW_STATUS_UNABLE_TO_OPEN_SOCKET);
}

TEST_F(ConnectionTest, ClientOlderThanTheServiceAccepts)
{
    ServiceFixture service({}, {"--min-client-protocol", std::to_string(protocol::kProtocolVersion + 1)});
    service.start();
    EXPECT_EQ(tw_client_init(), TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE);
    uint16_t count = 0;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE);
    EXPECT_NE(service.log().find("older than the lowest accepted"), std::string::npos) << service.log();
}

// A protocol-1 service knows no subscription: the library does not send it
// the operation (a malformed frame to it) and says it is not there.
TEST_F(ConnectionTest, AVersionOneServiceCannotBeSubscribedTo)
{
    ServiceFixture unstarted;  // a temporary socket path, and PELLION_SERVICE_SOCKET on it
    EXPECT_EQ(tw_client_init(), TW_STATUS_UNABLE_TO_CONNECT);
    std::vector<uint8_t> sent;
    {
        protocol::HelloReply version_one;
        version_one.service_version = 1;
        RogueService old_service(unstarted.socket_path(), [](int) {}, [](int) {}, &sent, version_one);
        EXPECT_EQ(tw_subscribe_changes(nullptr), TW_STATUS_NOT_IMPLEMENTED);
    }
    EXPECT_EQ(sent, protocol::encode_framed(protocol::Hello{protocol::kProtocolVersion})) << "the hello only";
}

TEST_F(ConnectionTest, HungServiceTimesOutOnceThenFailsFast)
{
    const CallTimeout timeout(500);
    ServiceFixture service;
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    service.pause();

    uint64_t serial = 0;
    auto start = steady_clock::now();
    EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_TIMED_OUT);
    const auto first = elapsed_since(start);
    EXPECT_GE(first, 490ms);
    EXPECT_LT(first, 1500ms);

    // A refresh of many calls costs about one deadline, not one per call.
    start = steady_clock::now();
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
    EXPECT_LT(elapsed_since(start), 1000ms);

    service.resume();
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
}

TEST_F(ConnectionTest, ServiceKilledMidCallThenRestarted)
{
    ServiceFixture service;
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    service.pause();  // the request arrives but is never answered
    auto call = std::async(std::launch::async, [] {
        uint64_t serial = 0;
        return tw_get_serial_number(0, &serial);
    });
    std::this_thread::sleep_for(200ms);
    service.kill();
    EXPECT_EQ(call.get(), TW_STATUS_SOCKET_READ_ERROR);

    service.start();  // same socket: the stale socket file is recovered
    uint64_t serial = 0;
    EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
    EXPECT_NE(service.log().find("removed the stale socket"), std::string::npos) << service.log();
}

TEST_F(ConnectionTest, ServiceRestartedBetweenCalls)
{
    ServiceFixture service;
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    uint16_t count = 0;
    ASSERT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    service.restart();
    // The old connection is noticed as closed before the request is sent.
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
}

TEST_F(ConnectionTest, MisbehavingServiceGivesPreciseStatuses)
{
    const auto nothing = [](int) {};
    struct Case {
        const char *what;
        std::function<void(int)> after_hello;
        std::function<void(int)> on_request;
        Ttw_status expected;
    };
    const std::vector<Case> cases{
        {"garbage reply", nothing, [](int fd) { send_raw(fd, {3, 0, 0, 0, 0xEE, 0xEE, 0xEE}); },
         TW_STATUS_PROTOCOL_ERROR},
        {"oversized length", nothing, [](int fd) { send_raw(fd, {0xFF, 0xFF, 0xFF, 0x7F}); }, TW_STATUS_PROTOCOL_ERROR},
        {"reply to another operation", nothing,
         [](int fd) {
             protocol::Reply other;
             other.op = protocol::Operation::get_hardware_ean;
             send_raw(fd, protocol::encode_framed(other));
         },
         TW_STATUS_PROTOCOL_ERROR},
        {"closes after the request", nothing, [](int fd) { ::shutdown(fd, SHUT_RDWR); }, TW_STATUS_SOCKET_READ_ERROR},
        {"stops reading", [](int fd) { ::shutdown(fd, SHUT_RD); }, nothing, TW_STATUS_SOCKET_WRITE_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ServiceFixture folder;  // only for its socket path and environment
        RogueService rogue(folder.socket_path(), c.after_hello, c.on_request);
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
        std::this_thread::sleep_for(50ms);  // let after_hello happen
        uint64_t serial = 0;
        EXPECT_EQ(tw_get_serial_number(0, &serial), c.expected);
        tw_client_shutdown();
    }
}

TEST_F(ConnectionTest, ExactBytesOnTheWire)
{
    ServiceFixture folder;
    std::vector<uint8_t> sent;
    {
        RogueService rogue(
            folder.socket_path(), [](int) {},
            [](int fd) {
                protocol::Reply done;
                done.op = protocol::Operation::set_interface_name;
                send_raw(fd, protocol::encode_framed(done));
            },
            &sent);
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
        EXPECT_EQ(tw_set_interface_name(0x0102, 3, "Port A"), TW_STATUS_SUCCESS);
        tw_client_shutdown();
    }
    const std::vector<uint8_t> expected{
        7, 0, 0, 0, 1, 'P', 'L', 'N', 'V', 3, 0,                               // Hello, protocol 3
        14, 0, 0, 0, 3, 7, 0x02, 0x01, 3, 0, 6, 0, 'P', 'o', 'r', 't', ' ', 'A',  // Request
    };
    EXPECT_EQ(sent, expected);
}

// A service of protocol version 1 does not know the CAN or T1 operations or
// the snapshot: the library answers them itself and sends nothing, and the
// connection stays fit.
TEST_F(ConnectionTest, OperationsNewerThanTheServiceAreNotSent)
{
    ServiceFixture folder;
    std::vector<uint8_t> sent;
    {
        RogueService rogue(
            folder.socket_path(), [](int) {},
            [](int fd) {
                protocol::Reply serial;
                serial.op = protocol::Operation::get_serial_number;
                serial.value64 = 42;
                send_raw(fd, protocol::encode_framed(serial));
            },
            &sent, protocol::HelloReply{TW_STATUS_SUCCESS, 1, 1, {}});
        ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
        Ttw_can_settings settings{};
        settings.struct_size = sizeof settings;
        Ttw_can_bus_state state{};
        state.struct_size = sizeof state;
        EXPECT_EQ(tw_get_can_settings(0, 0, &settings), TW_STATUS_NOT_IMPLEMENTED);
        EXPECT_EQ(tw_set_can_settings(0, 0, &settings), TW_STATUS_NOT_IMPLEMENTED);
        EXPECT_EQ(tw_get_can_bus_state(0, 0, &state), TW_STATUS_NOT_IMPLEMENTED);
        EXPECT_EQ(tw_take_snapshot(), TW_STATUS_NOT_IMPLEMENTED);
        Ttw_plca_settings plca{};
        plca.struct_size = sizeof plca;
        EXPECT_EQ(tw_set_plca_settings(0, 0, &plca), TW_STATUS_NOT_IMPLEMENTED);
        EXPECT_EQ(tw_start_cable_test(0, 0), TW_STATUS_NOT_IMPLEMENTED);
        uint64_t serial = 0;
        EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
        EXPECT_EQ(serial, 42u);
        tw_client_shutdown();
    }
    const std::vector<uint8_t> expected{
        7, 0, 0, 0, 1, 'P', 'L', 'N', 'V', 3, 0,  // Hello
        4, 0, 0, 0, 3, 8, 0, 0,                   // the serial number request, and nothing before it
    };
    EXPECT_EQ(sent, expected);
}

TEST(ServiceSocket, TheLibrarySaysWhereItLooks)
{
    struct Case {
        const char *what;
        const char *service_socket;  // PELLION_SERVICE_SOCKET, nullptr: unset
        const char *runtime_dir;     // XDG_RUNTIME_DIR, nullptr: unset
        std::vector<std::string> places;
    };
    const std::string uid = std::to_string(::getuid());
    const Case cases[] = {
        {"the variable alone", "/tmp/x/service.sock", "/run/user/7", {"/tmp/x/service.sock"}},
        {"the per-user socket, then the system one", nullptr, "/run/user/7",
         {"/run/user/7/pellion/service.sock", "/run/pellion/service.sock"}},
        {"no runtime folder", nullptr, nullptr, {"/tmp/pellion-" + uid + "/service.sock", "/run/pellion/service.sock"}},
    };
    const char *saved_socket = std::getenv("PELLION_SERVICE_SOCKET");
    const char *saved_runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string socket_before = saved_socket ? saved_socket : "";
    const std::string runtime_before = saved_runtime ? saved_runtime : "";
    const auto set = [](const char *name, const char *value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set("PELLION_SERVICE_SOCKET", c.service_socket);
        set("XDG_RUNTIME_DIR", c.runtime_dir);
        std::vector<std::string> places;
        char path[256];
        for (uint16_t index = 0; tw_get_service_socket(index, path, sizeof path) == TW_STATUS_SUCCESS; ++index)
            places.push_back(path);
        EXPECT_EQ(places, c.places);
    }
    char tiny[4];
    EXPECT_EQ(tw_get_service_socket(0, tiny, sizeof tiny), TW_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(tw_get_service_socket(0, nullptr, 0), TW_STATUS_INVALID_ARGUMENT);
    set("PELLION_SERVICE_SOCKET", saved_socket ? socket_before.c_str() : nullptr);
    set("XDG_RUNTIME_DIR", saved_runtime ? runtime_before.c_str() : nullptr);
}
