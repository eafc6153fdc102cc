#pragma once

// What a feature's test starts from: the manual clock, the fake platform services, a context that
// records what the feature asked of the window, and a device that records the typed calls the
// feature makes and answers them as the test scripts.

#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace vesk::test {

// A status record (or any JSON object) written as the device writes it.
inline QJsonObject jsonObject(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

class DeviceTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    FakeServices services;
    FakeContext ctx;
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
};

} // namespace vesk::test
