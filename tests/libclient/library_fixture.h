// A demo-set service and a fresh library for each test: init in SetUp,
// shutdown in TearDown, so no connection or hold-off leaks between tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "service_fixture.h"
#include "tidewell/client_api.h"

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The name of device `device` as the library reports it; "" on failure.
    static std::string device_name(uint16_t device);
    static std::string interface_name(uint16_t device, uint16_t interface_);

    ServiceFixture service;
};
