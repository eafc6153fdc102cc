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
    p.drawPath(box());
}

QPainterPath CardPanel::box() const {
    const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = std::min(radius_, inner.height() / 2);
    QPainterPath path;
    path.addRoundedRect(inner, r, r);
    return path;
}

} // namespace vesk
