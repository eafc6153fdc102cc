#include "multimeter/dc_recorder.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "common/number_format.h"
#include "platform/services.h"
#include "shell/presenter.h"

#include <QFileInfo>
#include <QPointer>

namespace vesk {

DcRecorder::DcRecorder(const ScreenContext& context, DcFeed& feed, WallClock wallClock,
                       QObject* parent)
    : QObject(parent), context_(context), feed_(feed),
      wallClock_(wallClock ? std::move(wallClock)
                           : WallClock([] { return QDateTime::currentDateTime(); })) {
    connect(&feed_, &DcFeed::readingTaken, this, &DcRecorder::onReading);
    connect(&feed_, &DcFeed::viewChanged, this, &DcRecorder::onViewChanged);
}

DcRecorder::~DcRecorder() {
    // Whatever was written stays; the file is closed without a word (the screen is gone).
    open_ = false;
    file_.close();
}

QString DcRecorder::header(MainView view) {
    return view == MainView::trend ? QStringLiteral("time,CH1 (V),CH2 (V)")
                                   : QStringLiteral("time,CH1 (V),CH2 (V),R (ohm)");
}

QString DcRecorder::row(MainView view, const QDateTime& time, const DcReading& reading) {
    QString line = time.toString(Qt::ISODateWithMs) + QLatin1Char(',') +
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
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        context_.presenter.showNotice(
            tr("Cannot record to %1: %2").arg(QFileInfo(*path).fileName(), file_.errorString()));
        co_return;
    }
    view_ = feed_.state().view;
    state_ = RecordingState{true, *path, 0, 0};
    startedMs_ = Scheduler::current().nowMs();
    if (!writeLine(header(view_))) {
        finish(QStringLiteral("cannot write to the file (%1)").arg(file_.errorString()),
               tr("cannot write to the file (%1)").arg(file_.errorString()));
        co_return;
    }
    secondTimer_ = Scheduler::current().createTimer();
    connect(secondTimer_.get(), &Timer::timeout, this, &DcRecorder::tick);
    secondTimer_->start(1000);
    emit changed();
}

bool DcRecorder::writeLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // Flushed at once: a crash or a power cut loses at most the row being written.
    return file_.write(bytes) == bytes.size() && file_.flush();
}

void DcRecorder::onReading(const DcReading& reading) {
    if (!state_.active)
        return;
    if (!writeLine(row(view_, wallClock_(), reading))) {
        finish(QStringLiteral("cannot write to the file (%1)").arg(file_.errorString()),
               tr("cannot write to the file (%1)").arg(file_.errorString()));
        return;
    }
    ++state_.rows;
    emit changed();
}

void DcRecorder::onViewChanged(MainView view) {
    if (state_.active && view != view_)
        finish(QStringLiteral("the view was left"), tr("the view was left"));
}

void DcRecorder::tick() {
    state_.elapsedSeconds = static_cast<int>((Scheduler::current().nowMs() - startedMs_) / 1000);
    emit changed();
}

void DcRecorder::stop() {
    if (!state_.active)
        return;
    finish({}, {});
}

void DcRecorder::close() {
    if (state_.active)
        finish(QStringLiteral("the device was disconnected"), tr("the device was disconnected"));
    open_ = false;
}

void DcRecorder::finish(const QString& why, const QString& shownWhy) {
    const QString name = QFileInfo(state_.path).fileName();
    const int rows = state_.rows;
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
