// The DC record reader against arbitrary JSON: a reading has all three numbers or fails.
#include "device/dc_record.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonObject record = QJsonDocument::fromJson(bytes).object();
    try {
        const vesk::DcReading reading = vesk::readDcRecord(record);
        if (reading.resistance != record.value(QLatin1String("resistance_true_r")).toDouble())
            std::abort();
    } catch (const std::runtime_error&) {
        if (record.value(QLatin1String("ch0_true_v")).isDouble() &&
            record.value(QLatin1String("ch1_true_v")).isDouble() &&
            record.value(QLatin1String("resistance_true_r")).isDouble())
            std::abort();
    }
    return 0;
}
