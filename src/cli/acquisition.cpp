#include "acquisition.h"

#include "instrument_names.h"

#include "common/clock.h"
#include "common/number_format.h"
#include "scope/status_sync.h"
#include "scope/trace_processing.h"
#include "signal/channel_calibration.h"
#include "signal/display_geometry.h"

#include <QElapsedTimer>

namespace vesk::cli {

namespace {

// Cut frames are skipped as the window skips them; this many in a row is a device that does not
// send whole ones.
constexpr int shortFramesInARow = 5;

} // namespace

QList<QCommandLineOption> captureOptionList() {
    return {
        {QStringLiteral("frames"), QStringLiteral("how many frames (default 1)"),
         QStringLiteral("N")},
        {QStringLiteral("timebase"),
         QStringLiteral(
             "time per division: 20us, 40us, 100us, 200us, 400us, 1ms, 2ms, 4ms or 10ms"),
         QStringLiteral("T")},
        {QStringLiteral("volts"),
         QStringLiteral("volts per division of CH1:CH2, or one for both (5, 2.5, 1, 0.5, 0.25, "
                        "0.1, 0.05, 0.025)"),
         QStringLiteral("V1:V2")},
        {QStringLiteral("channels"),
         QStringLiteral("the channels the device sends: both, ch1, ch2"), QStringLiteral("WHICH")},
        {QStringLiteral("trigger"), QStringLiteral("the trigger's channel: ch1 or ch2"),
         QStringLiteral("CH")},
        {QStringLiteral("level"),
         QStringLiteral("the trigger level in volts, within the display's height (default 0)"),
         QStringLiteral("VOLTS")},
        {QStringLiteral("edge"), QStringLiteral("the trigger's edge: rising or falling"),
         QStringLiteral("EDGE")},
        {QStringLiteral("single"), QStringLiteral("only triggered frames, as the single shot")},
        {QStringLiteral("timeout"),
         QStringLiteral("with --single, the longest wait for a trigger (default 5 s)"),
         QStringLiteral("S")},
    };
}

QString captureSynopsis() {
    return QStringLiteral("[--frames N] [--timebase 400us] [--volts 1:0.5] "
                          "[--channels both|ch1|ch2] [--trigger ch1|ch2] [--level VOLTS] "
                          "[--edge rising|falling] [--single [--timeout S]]");
}

CaptureOptions readCaptureOptions(const QCommandLineParser& parser) {
    CaptureOptions o;
    auto has = [&](const char* name) { return parser.isSet(QLatin1String(name)); };
    if (has("frames"))
        o.frames = positiveIntOption(parser, QStringLiteral("frames"));
    if (has("timebase"))
        o.timebase =
            timebaseFromName(QStringLiteral("timebase"), parser.value(QStringLiteral("timebase")));
    if (has("volts")) {
        const QStringList parts = parser.value(QStringLiteral("volts")).split(QLatin1Char(':'));
        if (parts.size() > 2)
            throw UsageError(QStringLiteral("--volts takes V or V1:V2, not '%1'")
                                 .arg(parser.value(QStringLiteral("volts"))));
        o.ch1Gain = gainFromVolts(QStringLiteral("volts"), parts.first());
        o.ch2Gain = gainFromVolts(QStringLiteral("volts"), parts.last());
    }
    if (has("channels"))
        o.channels =
            selectionFromName(QStringLiteral("channels"), parser.value(QStringLiteral("channels")));
    if (has("trigger")) {
        const ChannelSelection only =
            selectionFromName(QStringLiteral("trigger"), parser.value(QStringLiteral("trigger")));
        if (only == ChannelSelection::both)
            throw UsageError(QStringLiteral("--trigger takes ch1 or ch2"));
        o.triggerChannel = only == ChannelSelection::ch1 ? 1 : 2;
    }
    if (has("level"))
        o.level = doubleOption(parser, QStringLiteral("level"));
    if (has("edge")) {
        const QString edge = parser.value(QStringLiteral("edge")).trimmed().toLower();
        if (edge != QLatin1String("rising") && edge != QLatin1String("falling"))
            throw UsageError(QStringLiteral("--edge takes rising or falling, not '%1'")
                                 .arg(parser.value(QStringLiteral("edge"))));
        o.rising = edge == QLatin1String("rising");
    }
    o.single = has("single");
    if (has("timeout")) {
        if (!o.single)
            throw UsageError(QStringLiteral("--timeout goes with --single"));
        o.singleTimeoutS = secondsOption(parser, QStringLiteral("timeout"));
        if (!(o.singleTimeoutS > 0))
            throw UsageError(QStringLiteral("--timeout takes a time above 0"));
    }
    return o;
}

Acquisition::Acquisition(Session& session, CaptureOptions options)
    : session_(session), options_(std::move(options)), device_(session.device()) {}

QCoro::Task<> Acquisition::prepare() {
    auto reading = device_->fetchParams();
    const DeviceResult<DeviceParams> params = co_await std::move(reading);
    if (!params)
        session_.fail(params.failure());
    applyDeviceStatus(state_, *params);

    // The state first, then the device, as the control bar does; each command answered before the
    // first frame is asked for, so that no frame is taken with the settings of before.
    const auto send = [this](QCoro::Task<DeviceResult<Done>> command) -> QCoro::Task<> {
        const DeviceResult<Done> done = co_await std::move(command);
        if (!done)
            session_.fail(done.failure());
    };
    if (options_.timebase) {
        state_.timebaseIndex = options_.timebase->index();
        co_await send(device_->setTimebase(*options_.timebase));
    }
    for (const int channel : {1, 2}) {
        const auto& gain = channel == 1 ? options_.ch1Gain : options_.ch2Gain;
        if (!gain)
            continue;
        (channel == 1 ? state_.ch1ScaleIndex : state_.ch2ScaleIndex) = gain->index();
        co_await send(device_->setVerticalGain(channel, *gain));
    }
    if (options_.channels) {
        state_.channelSelection = *options_.channels;
        co_await send(device_->setChannelSelection(*options_.channels));
    }
    if (options_.triggerChannel)
        state_.triggerChannel = *options_.triggerChannel;
    if (options_.rising)
        state_.isRisingEdge = *options_.rising;
    if (options_.level) {
        // The level stays on the display of the trigger's channel, as the trigger gesture keeps it.
        const double top =
            divisionsToVolts(DisplayGeometry::top, state_.scaleIndex(state_.triggerSource()), 0);
        if (!(std::fabs(*options_.level) <= top))
            throw UsageError(QStringLiteral("--level: %1 V is off the display of %2 V per "
                                            "division (at most %3 V either way)")
                                 .arg(formatShortestDouble(*options_.level),
                                      formatShortestDouble(
                                          state_.gainStep(state_.triggerSource()).voltsPerDiv()),
                                      formatShortestDouble(top)));
        state_.triggerLevel = *options_.level;
    }
    state_.fetchMode = options_.single ? FetchMode::single : FetchMode::play;
}

QCoro::Task<> Acquisition::nextFrame() {
    QElapsedTimer waited;
    waited.start();
    int shortFrames = 0;
    while (true) {
        const CaptureSettings askedWith = currentCapture(state_);
        auto request = device_->fetchTrace();
        const DeviceResult<Channels> channels = co_await std::move(request);
        if (!channels) {
            if (channels.failure().kind == FailureKind::notFrame &&
                ++shortFrames < shortFramesInARow)
                continue;
            session_.fail(channels.failure());
        }
        shortFrames = 0;
        const auto& trigger =
            state_.triggerChannel == 1 && !channels->ch1.empty() ? channels->ch1 : channels->ch2;
        if (processFrame(state_, channels->ch1, channels->ch2, trigger, false, askedWith))
            co_return;
        if (waited.elapsed() >= static_cast<qint64>(options_.singleTimeoutS * 1000))
            throw Failure(
                QStringLiteral("no trigger in %1 s").arg(QString::number(options_.singleTimeoutS)));
        // The window asks again with its next tick; so does this.
        co_await Scheduler::current().delay(100, nullptr);
    }
}

} // namespace vesk::cli
