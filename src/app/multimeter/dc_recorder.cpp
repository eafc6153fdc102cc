#include "multimeter/dc_recorder.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "common/number_format.h"
#include "common/save_file.h"
#include "platform/services.h"
#include "shell/presenter.h"

#include <QFileInfo>
#include <QPointer>

#include <cstdlib>

namespace vesk {

namespace {

// ISO 8601 with milliseconds and the offset from UTC ("2027-01-02T14:53:02.292+01:00"), also
// "+00:00" for UTC, so that every row has the same shape.
QString isoTimeWithOffset(const QDateTime& time) {
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int minutes = std::abs(offsetMinutes);
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
           QLatin1Char(offsetMinutes < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

DcRecorder::DcRecorder(const ScreenContext& context, DcFeed& feed, WallClock wallClock,
                       DiskSync diskSync, QObject* parent)
    : QObject(parent), context_(context), feed_(feed),
      wallClock_(wallClock ? std::move(wallClock)
                           : WallClock([] { return QDateTime::currentDateTime(); })),
      diskSync_(diskSync ? std::move(diskSync) : DiskSync(syncToDisk)) {
    connect(&feed_, &DcFeed::readingTaken, this, &DcRecorder::onReading);
    connect(&feed_, &DcFeed::changed, this, &DcRecorder::onFeedChanged);
    connect(&feed_, &DcFeed::viewChanged, this, &DcRecorder::onViewChanged);
}

DcRecorder::~DcRecorder() {
    // Whatever was written stays; the file is closed without a word (the screen is gone).
    open_ = false;
    sync();
    file_.close();
}

QString DcRecorder::header(MainView view) {
    return view == MainView::trend ? QStringLiteral("time,CH1 (V),CH2 (V)")
                                   : QStringLiteral("time,CH1 (V),CH2 (V),R (ohm)");
}

QString DcRecorder::row(MainView view, const QDateTime& time, const DcReading& reading) {
    QString line = isoTimeWithOffset(time) + QLatin1Char(',') +
                   formatShortestDouble(reading.ch1Volts) + QLatin1Char(',') +
                   formatShortestDouble(reading.ch2Volts);
    if (view != MainView::trend)
        line += QLatin1Char(',') + formatShortestDouble(reading.resistance);
    return line;
}

QCoro::Task<> DcRecorder::start() {
    const MainView view = feed_.state().view;
    if (state_.active || asking_ || view == MainView::chart)
        co_return;
    QPointer<DcRecorder> self(this);
    asking_ = true;
    const QString suggested = QStringLiteral("dc_log_") +
                              wallClock_().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                              QStringLiteral(".csv");
    QStringList extensions{QStringLiteral("csv")};
    auto asking = platform::Registry::instance().fileDialogs().saveFileLocation(
        tr("Record DC readings"), suggested, extensions);
    const std::optional<QString> path = co_await std::move(asking);
    if (!self)
        co_return;
    asking_ = false;
    // The view may have changed while the dialog was open: the columns are the ones shown now.
    if (!path || !open_ || feed_.state().view == MainView::chart)
        co_return;
    file_.setFileName(*path);
    // Unbuffered: each line goes to the system in one write, so that a failed one can be taken
    // back whole and a crash never leaves rows behind in the program's own buffer.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        context_.presenter.showNotice(
            tr("Cannot record to %1: %2").arg(QFileInfo(*path).fileName(), fileErrorReason(file_)));
        co_return;
    }
    view_ = feed_.state().view;
    state_ = RecordingState{true, *path, 0, 0, std::nullopt};
    startedMs_ = Scheduler::current().nowMs();
    if (const auto error = writeLine(header(view_))) {
        fail(*error);
        co_return;
    }
    // The elapsed time and the sync share the timer: a row waits at most a second for the disk.
    secondTimer_ = Scheduler::current().createTimer();
    connect(secondTimer_.get(), &Timer::timeout, this, &DcRecorder::tick);
    secondTimer_->start(syncIntervalMs);
    emit changed();
}

std::optional<QString> DcRecorder::writeLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + "\r\n";
    const qint64 before = file_.pos();
    // A disk that fills takes part of the line and answers the error only at the next write.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file_.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written == bytes.size()) {
        unsynced_ = true;
        return std::nullopt;
    }
    const QString reason = fileErrorReason(file_);
    // Half a row would read as a wrong reading: what reached the file of it is cut off again.
    if (written > 0 && !file_.resize(before))
        debugLog(QStringLiteral("DC recording: cannot cut the unfinished row off %1: %2")
                     .arg(file_.fileName(), file_.errorString()));
    return reason;
}

std::optional<QString> DcRecorder::sync() {
    if (!unsynced_ || !file_.isOpen())
        return std::nullopt;
    unsynced_ = false;
    return diskSync_(file_);
}

void DcRecorder::fail(const QString& reason) {
    // A full disk is the whole story; any other reason is the system's and says less on its own.
    const bool full = reason == diskFullReason();
    finish(full ? QStringLiteral("the disk is full")
                : QStringLiteral("cannot write to the file: ") + reason,
           full ? reason : tr("cannot write to the file: %1").arg(reason));
}

void DcRecorder::onReading(const DcReading& reading) {
    if (!state_.active)
        return;
    if (const auto error = writeLine(row(view_, wallClock_(), reading))) {
        fail(*error);
        return;
    }
    ++state_.rows;
    emit changed();
}

void DcRecorder::onFeedChanged() {
    // A silent device only pauses the rows: a long log must not end with a dropout of seconds.
    const std::optional<int> waiting = feed_.state().silenceSeconds;
    if (!state_.active || waiting == state_.waitingSeconds)
        return;
    state_.waitingSeconds = waiting;
    emit changed();
}

void DcRecorder::onViewChanged(MainView view) {
    if (state_.active && view != view_)
        finish(QStringLiteral("the view was left"), tr("the view was left"));
}

void DcRecorder::tick() {
    if (const auto error = sync()) {
        fail(*error);
        return;
    }
    state_.elapsedSeconds = static_cast<int>((Scheduler::current().nowMs() - startedMs_) / 1000);
    emit changed();
}

void DcRecorder::stop() {
    if (!state_.active)
        return;
    finish({}, {});
}

void DcRecorder::close() {
    // finish() has to run while open_ is still true, or it would return before showing the notice.
    if (state_.active)
        finish(QStringLiteral("the device was disconnected"), tr("the device was disconnected"));
    open_ = false;
}

void DcRecorder::finish(const QString& why, const QString& shownWhy) {
    const QString name = QFileInfo(state_.path).fileName();
    const int rows = state_.rows;
    if (const auto error = sync())
        debugLog(QStringLiteral("DC recording: cannot sync %1: %2").arg(file_.fileName(), *error));
    file_.close();
    secondTimer_.reset();
    state_ = RecordingState{};
    emit changed();
    const QString kept =
        (rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows)) +
        QStringLiteral(" kept in ") + name + QLatin1Char('.');
    debugLog(QStringLiteral("DC recording ended: ") +
             (why.isEmpty() ? QStringLiteral("stop") : why) + QStringLiteral(", ") + kept);
    if (!open_)
        return;
    // Whole sentences for each case, so that a translation can order the name and the count.
    QString shown;
    if (shownWhy.isEmpty())
        shown = rows == 1
                    ? tr("Recording stopped: 1 row kept in %1.").arg(name)
                    : tr("Recording stopped: %1 rows kept in %2.").arg(QString::number(rows), name);
    else
        shown = rows == 1 ? tr("Recording stopped (%1): 1 row kept in %2.").arg(shownWhy, name)
                          : tr("Recording stopped (%1): %2 rows kept in %3.")
                                .arg(shownWhy, QString::number(rows), name);
    context_.presenter.showNotice(shown);
}

} // namespace vesk
