#include "multimeter/ui/dc_views.h"

#include "common/ui/accessibility.h"
#include "common/ui/style_kit.h"
#include "multimeter/dc_feed.h"
#include "multimeter/dc_recorder.h"
#include "multimeter/ui/multimeter_screen.h"
#include "multimeter/ui/trend_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace vesk {

namespace {
const QColor recordRed(0xE5, 0x39, 0x35);
const QColor waitingAmber(0xFF, 0xB7, 0x4D);
} // namespace

DcViews::DcViews(DcFeed& feed, DcRecorder& recorder, QWidget* parent)
    : QWidget(parent), feed_(feed), recorder_(recorder), bar_(new QWidget(this)),
      dot_(style::label(QStringLiteral("\u25CF"), {14, true, recordRed})),
      elapsed_(style::label({}, {14, false, Qt::white})),
      rows_(style::label({}, {14, false, QColor(0xBD, 0xBD, 0xBD)})),
      waiting_(style::label({}, {14, false, waitingAmber})), record_(new QPushButton(bar_)) {
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(10);
    dot_->setAccessibleName(tr("Recording"));
    row->addWidget(dot_);
    row->addWidget(elapsed_);
    row->addWidget(rows_);
    row->addWidget(waiting_);
    row->addWidget(record_);
    record_->setMinimumSize(112, 34);
    record_->setCursor(Qt::PointingHandCursor);
    connect(record_, &QPushButton::clicked, this, [this] {
        if (recorder_.state().active)
            recorder_.stop();
        else
            recorder_.start();
    });
    connect(&feed_, &DcFeed::changed, this, &DcViews::refresh);
    connect(&recorder_, &DcRecorder::changed, this, &DcViews::refreshRecording);
    refresh();
    refreshRecording();
}

void DcViews::refreshRecording() {
    const RecordingState& r = recorder_.state();
    for (QWidget* w : {static_cast<QWidget*>(dot_), static_cast<QWidget*>(elapsed_),
                       static_cast<QWidget*>(rows_)})
        w->setVisible(r.active);
    if (r.active) {
        elapsed_->setText(QStringLiteral("%1:%2")
                              .arg(r.elapsedSeconds / 60)
                              .arg(r.elapsedSeconds % 60, 2, 10, QLatin1Char('0')));
        rows_->setText(r.rows == 1 ? tr("1 row") : tr("%1 rows").arg(r.rows));
    }
    waiting_->setVisible(r.active && r.waitingSeconds);
    if (r.active && r.waitingSeconds)
        waiting_->setText(tr("waiting for the device (%1 s)").arg(*r.waitingSeconds));
    record_->setText(r.active ? tr("Stop") : tr("Record"));
    style::filledButton(record_, r.active ? QColor(0x42, 0x42, 0x48) : recordRed,
                        QColor(0x42, 0x42, 0x48), 14);
    record_->setToolTip(r.active ? tr("Stop recording; the rows written stay in the file")
                                 : tr("Record every reading of this view to a CSV file"));
    record_->setAccessibleName(r.active ? tr("Stop recording") : tr("Record readings"));
    placeBar();
}

QStringList DcViews::recordingTexts() const {
    QStringList texts;
    for (QLabel* label : {dot_, elapsed_, rows_, waiting_})
        if (!label->isHidden())
            texts << label->text();
    return texts;
}

void DcViews::placeBar() {
    bar_->adjustSize();
    bar_->move((width() - bar_->width()) / 2, height() - bar_->height() - 12);
    bar_->raise();
}

void DcViews::refresh() {
    const DcFeedState& s = feed_.state();
    if (s.view == MainView::multimeter) {
        if (!readings_) {
            readings_ = new MultimeterScreen(this);
            readings_->setGeometry(rect());
            connect(readings_, &MultimeterScreen::rangeUp, &feed_, &DcFeed::rangeUp);
            connect(readings_, &MultimeterScreen::rangeDown, &feed_, &DcFeed::rangeDown);
            connect(readings_, &MultimeterScreen::calibrate, &feed_, &DcFeed::calibrate);
            QWidget::setTabOrder(readings_, record_); // the readings first, then the recording
        }
        MultimeterInputs in;
        if (s.reading) {
            in.ch1Voltage = s.reading->ch1Volts;
            in.ch2Voltage = s.reading->ch2Volts;
            in.resistance = s.reading->resistance;
        }
        in.hasReading = s.reading.has_value() || !s.paused;
        in.paused = s.paused;
        in.ch1Gain = feed_.gain(1);
        in.ch2Gain = feed_.gain(2);
        in.silenceSeconds = s.silenceSeconds;
        readings_->setInputs(std::move(in));
    }
    if (s.view == MainView::trend) {
        if (!trend_) {
            trend_ = createTrendView(this);
            trend_->setGeometry(rect());
            QWidget::setTabOrder(trend_, record_);
        }
        trend_->setInputs(s.ch1History, s.ch2History, s.paused);
    }
    // A view that shows in place of the chart or of the other view is a new place: the focus goes
    // to its first control (a reading), which a screen reader speaks. Not from a dialog.
    const QWidget* focus = QApplication::focusWidget();
    const bool focusHere = focus && focus->window() == window();
    const bool viewChanged = s.view != shownView_;
    shownView_ = s.view;
    if (readings_)
        readings_->setVisible(s.view == MainView::multimeter);
    if (trend_)
        trend_->setVisible(s.view == MainView::trend);
    if (viewChanged && focusHere && s.view != MainView::chart)
        a11y::focusFirstControl(s.view == MainView::trend ? static_cast<QWidget*>(trend_)
                                                          : readings_);
    bar_->setVisible(s.view != MainView::chart);
    bar_->raise();
}

void DcViews::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* view : {static_cast<QWidget*>(readings_), static_cast<QWidget*>(trend_)})
        if (view)
            view->setGeometry(rect());
    placeBar();
}

} // namespace vesk
