#include "common/ui/card_panel.h"

#include <QPainter>

namespace vesk {

CardPanel::CardPanel(const QColor& fill, const QColor& outline, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline), radius_(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void CardPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline_, 1));
    p.setBrush(fill_);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = std::min(radius_, box.height() / 2);
    p.drawRoundedRect(box, r, r);
}

} // namespace vesk
