/*
 * Brings the service up before initialising the library and shuts the library down while the
 * service object still exists; the teardown prints the service log only when the test has failed.
 */
#include "library_fixture.h"

void LibraryTest::SetUp()
{
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS) << service.log();
}

void LibraryTest::TearDown()
{
    tw_client_shutdown();
    if (HasFailure())
        std::cerr << "service log:\n" << service.log();
}

std::string LibraryTest::device_name(uint16_t device)
{
    char buffer[256];
    return tw_get_device_name(device, buffer, sizeof buffer) == TW_STATUS_SUCCESS ? buffer : "";
}

std::string LibraryTest::interface_name(uint16_t device, uint16_t interface_)
{
    char buffer[256];
    return tw_get_interface_name(device, interface_, buffer, sizeof buffer) == TW_STATUS_SUCCESS ? buffer : "";
}
