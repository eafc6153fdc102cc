#pragma once

// The multimeter's feed: DC readings while a DC view is shown (one request at most every 200 ms,
// at most three waiting), the continuity beep decided at every reading, the trend of the latest
// readings, the silence notice when the device stops answering, the ranges (the largest on entering
// the readings, the chart's scales given back on leaving the DC views), the range buttons and the
// request to recalibrate. A reading counts only while its view is shown and acquisition runs, and
// only when it is newer than the last one taken.

#include "device/device.h"
#include "signal/main_view.h"
#include "signal/point_list.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class BeepService;
class ThemeManager;

struct DcFeedState {
    MainView view = MainView::chart;
    // Acquisition is paused: nothing is read and the views say so.
    bool paused = false;
    // The latest reading (kept across views); none before the first.
    std::optional<DcReading> reading;
    PointList ch1History, ch2History;
    std::optional<std::int64_t> graphStartTimeMs;
    // Whole seconds without a reading while a view waits for one (none: readings arrive).
    std::optional<int> silenceSeconds;
};

// How the ranges reach the channels' gain: the scale index of a channel, and a new one for it
// (which the owner also sends to the device).
struct ChannelRanges {
    std::function<int(int channel)> scaleIndex;
    std::function<void(int channel, int scaleIndex)> setScaleIndex;
};

class DcFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int spacingMs = 200;
    static constexpr int maxRequestsInFlight = 3;
    static constexpr int silenceNoticeMs = 2000;
    static constexpr int trendLength = 500;

    DcFeed(std::shared_ptr<Device> device, BeepService& beep, const ThemeManager& settings,
           ChannelRanges ranges, QObject* parent = nullptr);
    ~DcFeed() override;

    const DcFeedState& state() const { return state_; }
    // The gain factor (1, 10, 100, ...) of a channel's range.
    int gain(int channel) const;

    // The main area's view changed: entering the readings puts the channels' scales aside and
    // takes the largest range on both; back on the chart they get the scales put aside.
    void setView(MainView view);
    void setPaused(bool paused);
    // An acquisition tick while a DC view is shown: a reading when one is due.
    QCoro::Task<> tick();
    // The scales changed elsewhere: the views show the new gains.
    void rangesChanged() {
        if (state_.view != MainView::chart)
            emit changed();
    }

    void rangeUp(int channel);
    void rangeDown(int channel);
    // The Calibrate button: whoever recalibrates the device hears it.
    void calibrate() { emit calibrationRequested(); }

    // The screen went away: the beep stops and lets go of the player, answers still in flight
    // change nothing.
    void close();

signals:
    void changed();
    void calibrationRequested();
    // A reading was taken (after the beep and the trend had it).
    void readingTaken(const vesk::DcReading& reading);
    void viewChanged(vesk::MainView view);

private:
    // Answers to requests made before this call are not taken.
    void dropAnswersInFlight() { oldestAccepted_ = nextRequest_; }
    void apply(const DcReading& reading);
    void updateSilence();
    void stopBeep();
    void takeRanges(MainView view);

    std::shared_ptr<Device> device_;
    BeepService& beep_;
    const ThemeManager& settings_;
    ChannelRanges ranges_;
    // The chart's scale indexes of CH1 and CH2 while a DC view has ranges of its own.
    std::optional<int> savedScaleIndex_[2];
    DcFeedState state_;
    bool open_ = true;
    std::uint64_t nextRequest_ = 0;
    std::uint64_t oldestAccepted_ = 0;
    std::optional<std::uint64_t> newestTaken_;
    int inFlight_ = 0;
    std::optional<std::int64_t> lastRequestMs_;
    // When the view last heard from the device (or was entered, or acquisition resumed).
    std::int64_t lastReadingMs_ = 0;
};

} // namespace vesk
