#pragma once

// The through calibration kept between runs: one small JSON file per device in the program's data
// folder, named after the device's serial number, since the inputs' differences are the device's
// own. It is written aside and renamed into place, and read back with limits: a file that is too
// large, is no calibration, belongs to another device or holds a value out of range is refused as
// a whole, and the sweeps run uncorrected.

#include "response/through_calibration.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace vesk {

// The file's text for a device.
QByteArray throughCalibrationJson(const ThroughCalibration& calibration, const QString& serial);
// The calibration a file's text holds for the device with this serial, or why it cannot be used
// (in the user's language).
std::variant<ThroughCalibration, QString> readThroughCalibration(const QByteArray& bytes,
                                                                 const QString& serial);

// What the user is told when the calibration kept for a device is refused: its sweeps run
// uncorrected.
QString unusableCalibrationNotice(const QString& problem);

class ThroughCalibrationStore {
public:
    static constexpr qint64 maxFileBytes = 64 * 1024;

    // Where a device's calibration is kept; empty for a device without a serial number or when
    // there is no data folder. A serial that is not a plain name (the device says what it is)
    // is named by its hash, so that it never reaches outside the folder.
    static QString pathFor(const QString& serial);

    struct Loaded {
        std::optional<ThroughCalibration> calibration;
        QString problem; // why a stored calibration was refused; empty when none was stored
    };
    static Loaded load(const QString& serial);
    // What went wrong, or none.
    static std::optional<QString> save(const QString& serial,
                                       const ThroughCalibration& calibration);
    static std::optional<QString> clear(const QString& serial);
};

} // namespace vesk
