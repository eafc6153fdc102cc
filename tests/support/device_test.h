#pragma once

// What a feature's test on the network device starts from.

#include "device/scope_client.h"

#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace vesk::test {

// The manual clock, the fake platform services, a fake device on the network with a count of its
// answers, and a context that records what the feature asked of the window. networkClient() is
// the program's own network device for the fake one.
class NetworkDeviceTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    FakeServices services;
    FakeHttpServer device;
    ReplyCounter replies{device};
    FakeContext ctx;

    std::shared_ptr<Device> networkClient() const {
        return std::make_shared<ScopeClient>(device.address());
    }
};

} // namespace vesk::test
