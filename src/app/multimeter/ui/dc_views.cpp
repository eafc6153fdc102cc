#include "multimeter/ui/dc_views.h"

#include "multimeter/dc_feed.h"
#include "multimeter/ui/multimeter_graph_screen.h"
#include "multimeter/ui/multimeter_screen.h"

#include <QResizeEvent>

namespace vesk {

DcViews::DcViews(DcFeed& feed, QWidget* parent) : QWidget(parent), feed_(feed) {
    connect(&feed_, &DcFeed::changed, this, &DcViews::refresh);
    refresh();
}

void DcViews::refresh() {
    const DcFeedState& s = feed_.state();
    if (s.view == DcView::readings) {
        if (!readings_) {
            readings_ = new MultimeterScreen(this);
            readings_->setGeometry(rect());
            connect(readings_, &MultimeterScreen::rangeUp, &feed_, &DcFeed::rangeUp);
            connect(readings_, &MultimeterScreen::rangeDown, &feed_, &DcFeed::rangeDown);
            connect(readings_, &MultimeterScreen::calibrate, &feed_, &DcFeed::calibrate);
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
    if (s.view == DcView::trend) {
        if (!trend_) {
            trend_ = new MultimeterGraphScreen(this);
            trend_->setGeometry(rect());
        }
        trend_->setInputs(s.ch1History, s.ch2History, s.paused);
    }
    if (readings_)
        readings_->setVisible(s.view == DcView::readings);
    if (trend_)
        trend_->setVisible(s.view == DcView::trend);
}

void DcViews::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* view : {static_cast<QWidget*>(readings_), static_cast<QWidget*>(trend_)})
        if (view)
            view->setGeometry(rect());
}

} // namespace vesk
