#pragma once

// The multimeter's data log: the readings of the view that is shown, appended to a CSV file the
// user picks, one row per reading as it arrives. Each row reaches the file whole or not at all, so
// a crash keeps every row written before it; the file is synced to the disk every second, so a
// power cut loses at most the last second's rows. A device that falls silent leaves a gap in the
// rows (the recording waits for it and says so); leaving the view, disconnecting or a file that
// can no longer be written ends the recording with a notice saying how many rows were kept.

#include "multimeter/dc_feed.h"
#include "shell/screen_context.h"

#include <QDateTime>
#include <QFile>
#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class Timer;

struct RecordingState {
    bool active = false;
    QString path;
    int rows = 0;
    // Whole seconds since the recording started.
    int elapsedSeconds = 0;
    // Whole seconds the device has been silent while the recording waits for it (none: readings
    // arrive).
    std::optional<int> waitingSeconds;
};

class DcRecorder : public QObject {
    Q_OBJECT
public:
    // The time written in each row; the program's local time unless a test gives its own.
    using WallClock = std::function<QDateTime()>;
    // Brings the rows written onto the disk: none, or what went wrong (syncToDisk unless a test
    // gives its own).
    using DiskSync = std::function<std::optional<QString>(QFileDevice& file)>;
    // The longest time a written row waits to be synced.
    static constexpr int syncIntervalMs = 1000;

    DcRecorder(const ScreenContext& context, DcFeed& feed, WallClock wallClock = {},
               DiskSync diskSync = {}, QObject* parent = nullptr);
    ~DcRecorder() override;

    const RecordingState& state() const { return state_; }

    // "Record": asks where (a name with the date and time), writes the header of the shown view's
    // columns and then a row per reading. Nothing happens outside the DC views.
    QCoro::Task<> start();
    // "Stop".
    void stop();
    // The screen went away: a recording ends with its notice.
    void close();

    // The header and a row for a view, as written ("time" in ISO 8601 with milliseconds and the
    // offset from UTC, so that rows stay in order across a change of the clock).
    static QString header(MainView view);
    static QString row(MainView view, const QDateTime& time, const DcReading& reading);

signals:
    void changed();

private:
    void onReading(const DcReading& reading);
    void onFeedChanged();
    void onViewChanged(MainView view);
    // Ends the recording; the notice says why and how many rows were kept.
    // why: the reason in English for the log, shownWhy: the same in the user's language.
    void finish(const QString& why, const QString& shownWhy);
    // Ends the recording because the file failed it, for the reason given.
    void fail(const QString& reason);
    // Writes a line whole, or takes back what reached the file of it: none, or why it failed.
    std::optional<QString> writeLine(const QString& line);
    // Syncs the rows written since the last sync: none, or why it failed.
    std::optional<QString> sync();
    void tick();

    ScreenContext context_;
    DcFeed& feed_;
    WallClock wallClock_;
    DiskSync diskSync_;
    RecordingState state_;
    MainView view_ = MainView::chart;
    QFile file_;
    bool unsynced_ = false;
    std::int64_t startedMs_ = 0;
    std::unique_ptr<Timer> secondTimer_;
    bool open_ = true;
    bool asking_ = false;
};

} // namespace vesk
