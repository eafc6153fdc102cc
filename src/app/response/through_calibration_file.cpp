#include "response/through_calibration_file.h"

#include "common/save_file.h"
#include "device/scope_tables.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace vesk {

namespace {

constexpr int fileVersion = 1;
const char* const kindName = "vesk-through-calibration";

QString outOfRange(const char* field) {
    return QCoreApplication::translate("vesk::ThroughCalibration",
                                       "its %1 is missing or out of range")
        .arg(QString::fromLatin1(field));
}

std::optional<double> numberWithin(const QJsonValue& v, double limit) {
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || std::abs(v.toDouble()) > limit)
        return std::nullopt;
    return v.toDouble();
}

} // namespace

QByteArray throughCalibrationJson(const ThroughCalibration& c, const QString& serial) {
    QJsonArray gains;
    for (const auto& [step, db] : c.gainRatioDb)
        gains.append(QJsonObject{{"step", step}, {"db", db}});
    const QJsonObject root{
        {"kind", QString::fromLatin1(kindName)},
        {"version", fileVersion},
        {"serial", serial},
        {"date", c.date.toUTC().toString(Qt::ISODateWithMs)},
        {"skewSamples", c.skewSamples},
        {"gainRatioDb", gains},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::variant<ThroughCalibration, QString> readThroughCalibration(const QByteArray& bytes,
                                                                 const QString& serial) {
    if (bytes.size() > ThroughCalibrationStore::maxFileBytes)
        return QCoreApplication::translate("vesk::ThroughCalibration", "it is larger than 64 KiB");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject root = doc.object();
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        root.value("kind").toString() != QLatin1String(kindName))
        return QCoreApplication::translate("vesk::ThroughCalibration",
                                           "it is not a calibration file");
    if (root.value("version").toDouble() != fileVersion)
        return QCoreApplication::translate("vesk::ThroughCalibration",
                                           "it is of another version of the program");
    if (root.value("serial").toString() != serial)
        return QCoreApplication::translate("vesk::ThroughCalibration",
                                           "it belongs to another device");

    ThroughCalibration c;
    const QString date = root.value("date").toString();
    c.date = QDateTime::fromString(date.left(64), Qt::ISODateWithMs);
    if (date.size() > 64 || !c.date.isValid())
        return outOfRange("date");
    c.date = c.date.toUTC();
    const std::optional<double> skew = numberWithin(root.value("skewSamples"), maxSkewSamples);
    if (!skew)
        return outOfRange("skewSamples");
    c.skewSamples = *skew;
    const QJsonValue gains = root.value("gainRatioDb");
    if (!gains.isArray() || gains.toArray().size() > static_cast<qsizetype>(potGainTable.size()))
        return outOfRange("gainRatioDb");
    for (const QJsonValue entry : gains.toArray()) {
        const std::optional<double> step =
            numberWithin(entry.toObject().value("step"), static_cast<double>(potGainTable.size()));
        const std::optional<double> db =
            numberWithin(entry.toObject().value("db"), maxThroughGainDb);
        if (!step || !db || *step < 0 || *step >= static_cast<double>(potGainTable.size()) ||
            *step != std::floor(*step) ||
            !c.gainRatioDb.emplace(static_cast<int>(*step), *db).second)
            return outOfRange("gainRatioDb");
    }
    return c;
}

QString unusableCalibrationNotice(const QString& problem) {
    return QCoreApplication::translate(
               "vesk::ThroughCalibration",
               "The calibration kept for this device cannot be used: %1. Sweeps are not corrected.")
        .arg(problem);
}

QString ThroughCalibrationStore::pathFor(const QString& serial) {
    if (serial.isEmpty())
        return {};
    const QString folder = platform::Registry::instance().directories().appDataDir();
    if (folder.isEmpty())
        return {};
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    const QString name = plain.match(serial).hasMatch()
                             ? serial
                             : QString::fromLatin1(QCryptographicHash::hash(
                                                       serial.toUtf8(), QCryptographicHash::Sha256)
                                                       .toHex()
                                                       .left(32));
    return folder + QStringLiteral("/through_calibration_") + name + QStringLiteral(".json");
}

ThroughCalibrationStore::Loaded ThroughCalibrationStore::load(const QString& serial) {
    const QString path = pathFor(serial);
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                QCoreApplication::translate("vesk::ThroughCalibration", "it cannot be read (%1)")
                    .arg(file.errorString())};
    // At most one byte past the limit: that is enough to refuse it, whatever its size says.
    std::variant<ThroughCalibration, QString> read =
        readThroughCalibration(file.read(maxFileBytes + 1), serial);
    if (auto* why = std::get_if<QString>(&read))
        return {std::nullopt, *why};
    return {std::get<ThroughCalibration>(std::move(read)), {}};
}

std::optional<QString> ThroughCalibrationStore::save(const QString& serial,
                                                     const ThroughCalibration& calibration) {
    const QString path = pathFor(serial);
    if (path.isEmpty())
        return QCoreApplication::translate("vesk::ThroughCalibration",
                                           "there is no data folder to keep it in");
    return writeFileAtomically(path, throughCalibrationJson(calibration, serial));
}

std::optional<QString> ThroughCalibrationStore::clear(const QString& serial) {
    const QString path = pathFor(serial);
    if (path.isEmpty() || !QFile::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.remove())
        return fileErrorReason(file);
    return std::nullopt;
}

} // namespace vesk
