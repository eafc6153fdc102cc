#include "common/ui/round_button.h"

#include "common/ui/icon_font.h"
#include "common/ui/long_press.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk {

RoundButton::RoundButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(diameter_, diameter_);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, not taken by a click: the screens' keys keep working after a click.
    setFocusPolicy(Qt::TabFocus);
    setProperty("roundFocusRing", true);
    hold_ = new LongPress(this);
    connect(hold_, &LongPress::longPressed, this, &RoundButton::longPressed);
}

void RoundButton::setLongPressName(const QString& name) {
    hold_->setName(name);
}

RoundButton::~RoundButton() = default;

void RoundButton::setIconName(const QString& ligature) {
    if (iconName_ == ligature && label_.isEmpty())
        return; // the bar sets every button on every frame; repaint only what changed
    iconName_ = ligature;
    label_.clear();
    update();
}

void RoundButton::setLabel(const QString& label) {
    if (label_ == label && iconName_.isEmpty())
        return;
    label_ = label;
    iconName_.clear();
    update();
}

void RoundButton::setFill(const QColor& fill) {
    if (fill_ == fill)
        return;
    fill_ = fill;
    update();
}

void RoundButton::setDiameter(int diameter) {
    diameter_ = diameter;
    setFixedSize(diameter, diameter);
    updateGeometry();
}

bool RoundButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= (diameter_ / 2.0) * (diameter_ / 2.0);
}

QPainterPath RoundButton::face() const {
    QPainterPath disc;
    disc.addEllipse(QRectF(rect()));
    return disc;
}

void RoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? fill_.lighter(125) : fill_);
    p.drawPath(face());
    p.setPen(Qt::white);
    if (!iconName_.isEmpty()) {
        p.setFont(IconFont::font(qRound(diameter_ * 0.6)));
        p.drawText(rect(), Qt::AlignCenter, iconName_);
    } else if (!label_.isEmpty()) {
        QFont f = font();
        f.setBold(true);
        // Longer labels use a smaller type so that they fit the circle.
        f.setPixelSize(label_.size() <= 1   ? qRound(diameter_ * 0.47)
                       : label_.size() == 2 ? qRound(diameter_ * 0.4)
                                            : qRound(diameter_ * 0.3));
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, label_);
    }
}

void RoundButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void RoundButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (hitButton(event->position().toPoint()))
            emit secondaryClicked();
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace vesk
