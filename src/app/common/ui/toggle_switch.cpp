/*
 * Paints a switch from its checked state alone; clicks, toggling and the repaint after a change
 * come from QAbstractButton.
 */
#include "common/ui/toggle_switch.h"

#include <QPainter>

namespace vesk {

ToggleSwitch::ToggleSwitch(const QColor& accent, QWidget* parent)
    : QAbstractButton(parent), accent_(accent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    QColor trackColor = isChecked() ? accent_ : QColor(255, 255, 255, 0x40);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 40 by 24 the thumb is 20 across; its left edge is at 2 when off and 40 - 20 - 2 = 18 when
    // on.
    const double d = height() - 4;
    const double x = isChecked() ? width() - d - 2 : 2;
    p.setBrush(isChecked() ? QColor(Qt::white) : QColor(0xBD, 0xBD, 0xBD));
    p.drawEllipse(QRectF(x, 2, d, d));
}

} // namespace vesk
