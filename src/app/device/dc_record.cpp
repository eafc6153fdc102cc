/*
 * Turns a JSON record into a DcReading, all or nothing: the first bad key throws.
 */
#include "device/dc_record.h"

#include <QJsonValue>

#include <stdexcept>
#include <string>

namespace vesk {

namespace {

double dcValue(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (!value.isDouble())
        throw std::runtime_error(std::string("\"") + key + "\" is missing or not a number");
    return value.toDouble();
}

} // namespace

DcReading readDcRecord(const QJsonObject& record) {
    // The record counts channels from 0, DcReading from 1.
    return {dcValue(record, "ch0_true_v"), dcValue(record, "ch1_true_v"),
            dcValue(record, "resistance_true_r")};
}

} // namespace vesk
