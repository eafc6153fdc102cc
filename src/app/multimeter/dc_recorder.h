#pragma once

// The multimeter's data log: the readings of the view that is shown, appended to a CSV file the
// user picks, one row per reading as it arrives, each row flushed, so that a crash keeps every row
// written before it. Leaving the view, losing the device or a file that can no longer be written
// ends the recording with a notice saying how many rows were kept.

#include "multimeter/dc_feed.h"
#include "shell/screen_context.h"

#include <QDateTime>
#include <QFile>
#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace vesk {

class Timer;

struct RecordingState {
    bool active = false;
    QString path;
    int rows = 0;
    // Whole seconds since the recording started.
    int elapsedSeconds = 0;
};

class DcRecorder : public QObject {
    Q_OBJECT
public:
    // The time written in each row; the program's local time unless a test gives its own.
    using WallClock = std::function<QDateTime()>;

    DcRecorder(const ScreenContext& context, DcFeed& feed, WallClock wallClock = {},
               QObject* parent = nullptr);
    ~DcRecorder() override;

    const RecordingState& state() const { return state_; }

    // "Record": asks where (a name with the date and time), writes the header of the shown view's
    // columns and then a row per reading. Nothing happens outside the DC views.
    QCoro::Task<> start();
    // "Stop".
    void stop();
    // The screen went away: a recording ends with its notice.
    void close();

    // The header and a row for a view, as written ("time" in ISO 8601 with milliseconds).
    static QString header(MainView view);
    static QString row(MainView view, const QDateTime& time, const DcReading& reading);

signals:
    void changed();

private:
    void onReading(const DcReading& reading);
    void onViewChanged(MainView view);
    // Ends the recording; the notice says why and how many rows were kept.
    // why: the reason in English for the log, shownWhy: the same in the user's language.
    void finish(const QString& why, const QString& shownWhy);
    bool writeLine(const QString& line);
    void tick();

    ScreenContext context_;
    DcFeed& feed_;
    WallClock wallClock_;
    RecordingState state_;
    MainView view_ = MainView::chart;
    QFile file_;
    std::int64_t startedMs_ = 0;
    std::unique_ptr<Timer> secondTimer_;
    bool open_ = true;
    bool asking_ = false;
};

} // namespace vesk
