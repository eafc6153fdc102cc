#include "common/ui/busy_indicator.h"

#include <QPainter>
#include <QTimerEvent>

namespace vesk {

BusyIndicator::BusyIndicator(int diameter, QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(2.0, width() / 9.0);
    p.setPen(QPen(color_, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.drawArc(r, -angle_ * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent*) {
    if (!timerId_)
        timerId_ = startTimer(16);
}

void BusyIndicator::hideEvent(QHideEvent*) {
    if (timerId_)
        killTimer(timerId_);
    timerId_ = 0;
}

void BusyIndicator::timerEvent(QTimerEvent*) {
    angle_ = (angle_ + 8) % 360;
    update();
}

} // namespace vesk
