#pragma once

#include <QJsonObject>

namespace vesk {

struct DcReading {
    double ch1Volts = 0;
    double ch2Volts = 0;
    double resistance = 0;
};

// The three values of the device's DC record. A key that is missing or holds anything but a number
// fails the whole reading (std::runtime_error), so that a record without a resistance never reads
// as 0 ohms.
DcReading readDcRecord(const QJsonObject& record);

} // namespace vesk
