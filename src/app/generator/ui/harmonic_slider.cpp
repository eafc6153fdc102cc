// One harmonic's slider in the editor's Fourier panel: a vertical track from -limit to +limit with
// zero in the middle, moved by dragging or by keys, and read in its units by a screen reader.

#include "generator/ui/arbitrary_signal_screen.h"

#include "common/number_format.h"
#include "common/ui/accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vesk {

HarmonicSlider::HarmonicSlider(QWidget* parent) : QWidget(parent) {
    setFixedSize(sliderWidth, sliderHeight);
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::StrongFocus);
    const double limit = ArbitraryEditorState::sliderLimit;
    a11y::readInUnits(this, {.value = [this] { return value_; },
                             .minimum = -limit,
                             .maximum = limit,
                             .step = 0.05,
                             .text = [this] { return formatFixed(value_, 2); },
                             .set = [this](double value) { moveTo(value); }});
}

void HarmonicSlider::setValue(double value) {
    value =
        std::clamp(value, -ArbitraryEditorState::sliderLimit, ArbitraryEditorState::sliderLimit);
    if (value == value_)
        return;
    value_ = value;
    update();
    a11y::valueChanged(this);
}

void HarmonicSlider::moveTo(double value) {
    if (!isEnabled())
        return;
    emit dragStarted(); // a key's step is undone on its own, as a drag is
    setValue(value);
    emit moved(value_);
}

void HarmonicSlider::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        moveTo(value_ + 0.05);
        break;
    case Qt::Key_Down:
        moveTo(value_ - 0.05);
        break;
    case Qt::Key_PageUp:
        moveTo(value_ + 0.25);
        break;
    case Qt::Key_PageDown:
        moveTo(value_ - 0.25);
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_0:
        moveTo(0);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void HarmonicSlider::setColor(const QColor& color) {
    color_ = color;
    update();
}

double HarmonicSlider::valueAt(double y) const {
    const double limit = ArbitraryEditorState::sliderLimit;
    const double span = height() - 2.0 * thumbRadius;
    const double fraction = std::clamp((y - thumbRadius) / span, 0.0, 1.0);
    return limit - fraction * 2 * limit;
}

void HarmonicSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = color_;
    if (!isEnabled())
        color.setAlphaF(0.3f);
    const double limit = ArbitraryEditorState::sliderLimit;
    const double span = height() - 2.0 * thumbRadius;
    const double x = width() / 2.0;
    const double centreY = thumbRadius + span / 2;
    const double thumbY = thumbRadius + (limit - value_) / (2 * limit) * span;
    QColor inactive = color;
    inactive.setAlphaF(color.alphaF() * 0.3f);
    painter.setPen(QPen(inactive, trackWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, thumbRadius), QPointF(x, height() - thumbRadius));
    // The active part of the track runs from the centre (zero) to the thumb.
    painter.setPen(QPen(color, trackWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, centreY), QPointF(x, thumbY));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(x, thumbY), thumbRadius, thumbRadius);
}

void HarmonicSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    dragging_ = true;
    emit dragStarted();
    setValue(valueAt(event->position().y()));
    emit moved(value_);
}

void HarmonicSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    setValue(valueAt(event->position().y()));
    emit moved(value_);
}

void HarmonicSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

} // namespace vesk
