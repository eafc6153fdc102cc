#pragma once

#include "device/device.h"
#include "scope/csv_export.h"
#include "scope/scope_types.h"
#include "settings/observable.h"
#include "settings/settings_routes.h"
#include "shell/screen_context.h"
#include "signal/display_description.h"

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <tuple>

namespace vesk {

class Timer;

// How an automatic set-up ended.
enum class AutosetOutcome {
    set,              // time base, gains and trigger follow the signal
    noPeriodicSignal, // the trigger channel is flat or without a period: largest volts per division
    failed,           // the device failed a command or a frame (the user was told)
    busy,             // another automatic set-up is under way
    closed,           // the screen closed before the end
};

// The oscilloscope screen's state: the state record, the acquisition loop (a trace request every
// 100 ms, overlapping when the device is slow), the status sync every 10 s, and the operations the
// controls and gestures call. It never touches a widget. Views repaint the display on
// frameChanged() (ten times a second while acquisition runs) and update their controls on
// controlsChanged(). The generator and the DC views have controllers of their own; this state
// tells them what they follow (the device's params, the view, the fetch mode, the poll ticks
// while a DC view is shown) through its signals.
class ScopeScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 100;
    static constexpr int statusIntervalMs = 10000;
    static constexpr int triggerFadeMs = 1000;
    // Without a frame for this long while acquisition runs, the chart says so; frames that come
    // back after such a gap have the device's status read at once.
    static constexpr int noDataNoticeMs = 2000;
    // Incomplete frames are skipped; from this many on the user is told once.
    static constexpr int shortFrameNoticeAfter = 5;

    ScopeScreenState(const ScreenContext& context, std::shared_ptr<Device> device,
                     QObject* parent = nullptr);
    ~ScopeScreenState() override;

    // Starts the trigger fade, the poll, the status sync and the persistence listener.
    void open();
    // Stops every timer and listener; answers still in flight change nothing afterwards.
    void close();
    bool isOpen() const { return open_; }

    const ScopeState& state() const { return state_; }
    const std::shared_ptr<Device>& device() const { return device_; }

    // The run/stop button: play -> single -> pause -> play.
    void toggleFetching();
    // One acquisition tick (the poll timer calls it).
    QCoro::Task<> fetchDataAndUpdate();
    QCoro::Task<> syncDeviceStatus();
    // Sends a channel's gain to the device; nobody waits for it (a gain lost for good is told in
    // a notice, and the status is read again so that the display shows what the device has).
    void updateVerticalScale(int channel, GainStep step);
    // The trigger gesture while paused: new level (volts) and position for the held frame.
    void rewindow(double level, double position);
    // Shows the trigger line and hides it a second after the last call.
    void startTriggerFade();

    bool isPolling() const;
    // Trace requests are numbered from 0 in the order they are made: the number the next one
    // gets, and the number of the one whose frame is held (none before the first). Whoever waits
    // for a frame asked for after some moment compares the two.
    std::uint64_t nextFrameRequest() const { return nextRequest_; }
    std::optional<std::uint64_t> heldFrameRequest() const { return newestTakenRequest_; }

    // Asks for a fresh connection screen in place of this one (disconnectRequested); disposed,
    // this screen stops everything it runs.
    void disconnectDevice();
    // Reads the device's status (3 s) and opens the help and device-information dialog with it.
    QCoro::Task<> showDeviceInfoDialog();
    // The maker's user manual in the browser; a notice when it cannot be opened.
    void launchUserManual();

    // Steps the display off -> XY -> spectrum -> off.
    void toggleAdvancedMode();
    // Straight to XY or the spectrum; back to the time display when it is already shown.
    void showAdvancedMode(AdvancedMode mode);
    // A single shot from any fetch mode.
    void singleShot();
    // Only this channel, or both again when only this one is shown.
    void toggleChannelOnly(int channel);
    // Saves a picture of the display through the platform's save dialog.
    QCoro::Task<> saveChartImage(QImage image);
    // Saves what is held as CSV through the platform's save dialog (offered while paused).
    QCoro::Task<> saveTraceToCsv();
    // What a save through the platform's save dialog writes, and the words for its notices.
    struct SaveRequest {
        QString title;
        QString fileStem;  // a timestamp and the extension follow
        QString extension; // without the dot
        QString kind;      // "CSV", "PNG": in the error's log line and notice
        QByteArray bytes;
    };
    // Proposes the stem with the time, saves through the platform's dialog and tells the user
    // where the file went or why it was not written; the exports of other formats save this way
    // too, so that every file of this screen is told alike.
    QCoro::Task<> saveThroughDialog(SaveRequest request);
    // The CSV of the DC trend, from whoever keeps the trend: what the save writes in the trend
    // view (without one, there is nothing to save there).
    void setTrendCsv(std::function<CsvDocument()> build) { trendCsv_ = std::move(build); }

    // Control bar: each changes the state first and then sends what the device must know.
    void toggleExpanded();
    void setTriggerChannel(int channel);
    void setTriggerEdge(bool rising);
    void onUIModeSelected(UIMode mode);
    void setChannelSelection(ChannelSelection selection);
    // The channels button: both -> CH1 -> CH2 -> both.
    void cycleChannelSelection();
    // The M button: off, CH1, CH2 and, while there is a math trace, math.
    void onMeasureModePressed();
    void setMeasureMode(MeasureMode mode);
    // The math button: off, CH2 - CH1, CH1 - CH2, CH1 x CH2.
    void onMathModePressed();
    void setMathMode(MathMode mode);

    // Steps of the scales, the trigger and the offsets, for the keys; the gestures set the same
    // values through them, so that both keep the same limits. A positive step gives more time or
    // more volts per division, a higher trigger level, a trigger point further right, a higher
    // trace. Each answers whether the value changed (not at a limit).
    static constexpr double levelStepDivisions = 0.1;
    static constexpr double offsetStepDivisions = 0.1;
    bool stepTimebase(int steps);
    bool stepVoltsPerDiv(int channel, int steps);
    // A time base, and a channel's (1 or 2) volts per division: the keys' steps, the gestures and
    // the multimeter's ranges set them through these. Each sends what the device must know.
    void setTimebase(Timebase timebase);
    void setVoltsPerDiv(int channel, GainStep step);
    bool stepTriggerLevel(int steps);
    bool stepTriggerPosition(int steps);
    bool stepOffset(int steps);
    // The trigger's level (volts) and window position, kept on the display.
    void moveTrigger(double level, double position);
    // The lowest and highest trigger level (volts) the display of the trigger's channel shows.
    std::pair<double, double> triggerLevelRange() const;
    // The automatic set-up, from frames asked for after its own commands were answered: the time
    // base that shows 2 to 5 periods of the trigger channel's signal, each shown channel's most
    // sensitive gain step that does not clip (its trace spans about 4 to 6 divisions), the
    // trigger level halfway between the trigger channel's extremes and the trigger point in the
    // middle. A flat or aperiodic trigger channel gives every shown channel the largest volts per
    // division and a notice. It takes at most autosetFrameLimit frames; polling pauses meanwhile.
    static constexpr int autosetFrameLimit = 12;
    QCoro::Task<AutosetOutcome> autoset();
    bool isAutosetting() const { return autosetting_; }
    // Moves the offset mode's trace (CH1 outside that mode) by that many divisions.
    void shiftOffset(double divisions);
    // The trace whose offset the offset mode moves: CH1, CH2 or the math trace.
    GestureMode offsetTarget() const;
    // The lines of the help dialog's key table, from whoever binds the keys.
    void setKeyTable(std::function<std::vector<ShortcutRow>()> rows) {
        keyTable_ = std::move(rows);
    }

    // Gestures on the main area; positions are local to it, area is its size (empty before the
    // first layout, when nothing happens). The display geometry spans the whole area.
    void handleTapDown(QPointF position, QSizeF area);
    void handlePanStart(QPointF position, QSizeF area);
    void handlePanUpdate(QPointF position, QSizeF area);
    void handlePanEnd();
    void handleDoubleTap();

    // Shows or hides the generator's strip under the chart.
    void toggleGenerator();
    // A kept measurement in place of what the screen shows (an opened session): the record
    // `kept` with its frame (none when both channels are empty) read with what it was captured
    // with, acquisition paused on it. Nothing is sent to the device.
    void showKept(ScopeState kept, std::span<const float> ch1, std::span<const float> ch2,
                  const CaptureSettings& capture);
    // The advanced button's long press asks for the piano (whoever opens it borrows the three
    // below).
    void requestPianoMode() { emit pianoModeRequested(); }
    // Key B asks for the frequency response, which borrows acquisition as the piano does.
    void requestFrequencyResponse() { emit frequencyResponseRequested(); }
    // Polling stops while another screen drives the device, and goes on after (unless paused).
    void suspendAcquisition();
    void resumeAcquisition();
    // The display's trigger, scales, offsets and channels, for the piano's preview.
    DisplayDescription describeDisplay() const;

    // The information dialog's Recalibrate: whoever recalibrates the device hears it.
    void requestCalibration() { emit calibrationRequested(); }

    // The V button: chart -> multimeter readings -> DC trend -> chart.
    void onMultimeterPressed();
    // Back (Esc): closes what lies on top, the generator's strip, then a DC view (back to the
    // chart); on the bare chart it asks before it disconnects, so that a stray key ends nothing.
    QCoro::Task<> closeTopmost();

    // Measurement cursors; the V cursors belong to the target of measureMode.
    void setCursorT1(double position);
    void setCursorT2(double position);
    void setCursorV1(double divisions);
    void setCursorV2(double divisions);
    void setMeasureType(int channel, MeasureType type);
    // The V pair of the measured target.
    std::pair<double, double> measuredVCursors() const;

signals:
    // A new frame, DC reading or trigger-line fade: what the display draws changed, nothing else.
    void frameChanged();
    // Anything else: modes, scales, offsets, cursors, panels.
    void controlsChanged();
    // The device's params of a status sync, after the scope took its own.
    void deviceParamsRead(const vesk::DeviceParams& params);
    // The main area's view changed.
    void mainViewChanged(vesk::MainView view);
    void fetchModeChanged(vesk::FetchMode mode);
    // An acquisition tick while a DC view is shown.
    void dcPollDue();
    // The screen closed: what follows it stops too.
    void closed();
    void pianoModeRequested();
    void frequencyResponseRequested();
    void calibrationRequested();
    void disconnectRequested();

private:
    // The maker's privacy policy in the browser; a notice on failure when asked for.
    void openPrivacyPolicy(bool noticeOnFailure);
    void startPolling();
    void stopPolling();
    // Answers to trace requests made before this call are dropped when they arrive.
    void dropAnswersInFlight() { oldestAcceptedRequest_ = nextRequest_; }
    void recomputeHeldSpectrum();
    void setFetchMode(FetchMode mode);
    void showMainView(MainView view);
    void enterAdvancedMode(AdvancedMode mode);
    void onPersistenceChanged();
    void frameArrived();
    void updateNoData();
    void handleTriggerGesture(QPointF position, QSizeF area);
    void handleScaleGesture(QPointF position, QSizeF area);
    void handleOffsetPanUpdate(QPointF position, QSizeF area);
    // Emits controlsChanged(); answers on their way go stale when what frames are taken with
    // changed.
    void update();
    // Waits for a control command of this screen's settings; when it is lost for good, tells the
    // user (`text` holds %1 for the reason) and reads the device's status; when it is taken,
    // answers asked for before are dropped.
    QCoro::Task<> watchCommand(QCoro::Task<DeviceResult<Done>> command, QString text);
    void frameUpdate() { emit frameChanged(); }
    QCoro::Task<AutosetOutcome> runAutoset();
    // Puts the time base and the gains in the state and waits for the device to take each one
    // that changed (every one with `all`); false, after a notice, when the device did not.
    QCoro::Task<bool> applyAutosetSettings(int timebase, std::array<int, 2> gains, bool all);

    ScreenContext context_;
    std::shared_ptr<Device> device_;
    ScopeState state_;
    bool open_ = false;
    std::unique_ptr<Timer> pollTimer_;
    std::unique_ptr<Timer> statusTimer_;
    std::unique_ptr<Timer> triggerFadeTimer_;
    Subscription persistenceSubscription_;
    // Trace requests are numbered; an answer is taken only when it is newer than the last one
    // taken and was not asked for before the last restart of the poll, change of fetch mode or
    // change of what the device takes frames with (askedUnder_).
    std::uint64_t nextRequest_ = 0;
    std::uint64_t oldestAcceptedRequest_ = 0;
    std::optional<std::uint64_t> newestTakenRequest_;
    // The gains, time base and channel selection the device takes frames with, as last known.
    std::tuple<int, int, int, ChannelSelection> askedUnder_;
    std::int64_t lastFrameMs_ = 0;
    QString lastFrameProblem_;
    bool failedSinceFrame_ = false;
    int shortFrames_ = 0;
    std::function<CsvDocument()> trendCsv_;
    std::function<std::vector<ShortcutRow>()> keyTable_;
    bool autosetting_ = false;
};

} // namespace vesk
