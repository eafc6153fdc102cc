// status: the device's status record, as the device sent it (JSON) or read into its settings.

#include "commands.h"
#include "instrument_names.h"

#include "common/number_format.h"
#include "device/status_record.h"
#include "scope/measurements.h"

#include <QJsonDocument>

namespace vesk::cli {

namespace {

QCoro::Task<int> runStatus(Session& session, const QCommandLineParser&) {
    const auto device = session.device();
    auto reading = device->fetchStatus(Device::statusReadTimeLimitMs);
    const DeviceResult<QJsonObject> status = co_await std::move(reading);
    if (!status)
        session.fail(status.failure());
    DeviceParams params;
    try {
        params = readDeviceParams(status->value(QLatin1String("params")).toObject());
    } catch (const std::exception& e) {
        throw Failure(session.address() + QStringLiteral(": the status record does not read: ") +
                      QString::fromUtf8(e.what()));
    }
    if (session.json()) {
        session.print(QJsonDocument(*status).toJson(QJsonDocument::Compact) + '\n');
        co_return exitDone;
    }
    auto text = [&](const char* key) {
        const QJsonValue value = status->value(QLatin1String(key));
        return value.isString() ? value.toString() : QStringLiteral("unknown");
    };
    const auto timebase = params.timebase();
    QString out;
    out += QStringLiteral("serial:    %1\n").arg(text("serial_number"));
    out += QStringLiteral("firmware:  %1\n").arg(text("firmware_version"));
    out +=
        QStringLiteral("generator: %1, %2 Hz, DC %3 V\n")
            .arg(waveformName(params.playedWaveform()),
                 params.frequency ? formatShortestDouble(*params.frequency)
                                  : QStringLiteral("unknown"),
                 params.dcVolts() ? formatFixed(*params.dcVolts(), 2) : QStringLiteral("unknown"));
    out += QStringLiteral("channels:  %1\n").arg(selectionName(params.channelSelection()));
    out += QStringLiteral("timebase:  %1\n")
               .arg(timebase ? timebaseLabel(timebase->index()) : QStringLiteral("unknown"));
    out += QStringLiteral("ch1:       %1\n").arg(gainName(DeviceParams::gainStep(params.ch1Pga)));
    out += QStringLiteral("ch2:       %1\n").arg(gainName(DeviceParams::gainStep(params.ch2Pga)));
    session.print(out.toUtf8());
    co_return exitDone;
}

} // namespace

Command statusCommand() {
    return {QStringLiteral("status"), QString(),
            QStringLiteral("the device's serial number, firmware and settings\n"
                           "With --json, the status record as the device sent it."),
            [] { return QList<QCommandLineOption>{}; }, runStatus};
}

} // namespace vesk::cli
