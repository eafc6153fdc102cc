#include "common/ui/card_panel.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <cmath>

namespace vesk {

// Paints a shadowed panel's backdrop right under the panel, in the panel's parent.
class CardBackdrop : public QWidget {
public:
    CardBackdrop(CardPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawImage(QPoint(0, 0), panel_->backdrop(devicePixelRatioF()));
    }

private:
    CardPanel* panel_;
};

namespace {

// The room the shadow takes around the box on each side, as the effect reckons its bounds.
QMargins shadowMargins(const DropShadow& s) {
    auto side = [&](double shift) {
        return static_cast<int>(std::ceil(std::max(0.0, s.blurRadius + shift)));
    };
    return {side(-s.offset.x()), side(-s.offset.y()), side(s.offset.x()), side(s.offset.y())};
}

} // namespace

CardPanel::CardPanel(const QColor& fill, const QColor& outline, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline), radius_(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
}

CardPanel::~CardPanel() {
    delete backdropWidget_;
}

void CardPanel::paintEvent(QPaintEvent*) {
    if (shadow_)
        return; // the backdrop behind the panel paints the box
    QPainter p(this);
    paintBox(p);
}

void CardPanel::paintBox(QPainter& p) const {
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

void CardPanel::setShadow(const DropShadow& shadow) {
    shadow_ = shadow;
    backdrop_ = {};
    placeBackdrop();
    update();
}

QRect CardPanel::backdropRect() const {
    return rect().marginsAdded(shadow_ ? shadowMargins(*shadow_) : QMargins());
}

const QImage& CardPanel::backdrop(double devicePixelRatio) const {
    const QMargins m = shadow_ ? shadowMargins(*shadow_) : QMargins();
    const QSize whole = size().grownBy(m);
    if (!backdrop_.isNull() && backdrop_.devicePixelRatio() == devicePixelRatio &&
        backdrop_.deviceIndependentSize().toSize() == whole)
        return backdrop_;
    // The box drawn by a panel of the same size, with the effect, on a stage that is never shown:
    // the same pixels the effect would give the panel itself, made once.
    QWidget stage;
    stage.resize(whole);
    CardPanel card(fill_, outline_, radius_, &stage);
    card.setGeometry(QRect(QPoint(m.left(), m.top()), size()));
    if (shadow_) {
        auto* effect = new QGraphicsDropShadowEffect(&card);
        effect->setBlurRadius(shadow_->blurRadius);
        effect->setOffset(shadow_->offset);
        effect->setColor(shadow_->colour);
        card.setGraphicsEffect(effect);
    }
    backdrop_ = QImage(whole * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    backdrop_.setDevicePixelRatio(devicePixelRatio);
    backdrop_.fill(Qt::transparent);
    stage.render(&backdrop_, QPoint(), QRegion(), QWidget::DrawChildren);
    return backdrop_;
}

bool CardPanel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        placeBackdrop();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void CardPanel::placeBackdrop() {
    QWidget* parent = shadow_ ? parentWidget() : nullptr;
    if (!parent || isWindow()) {
        delete backdropWidget_;
        backdropWidget_ = nullptr;
        return;
    }
    if (!backdropWidget_)
        backdropWidget_ = new CardBackdrop(this, parent);
    else if (backdropWidget_->parentWidget() != parent)
        backdropWidget_->setParent(parent);
    const QMargins m = shadowMargins(*shadow_);
    backdropWidget_->setGeometry(geometry().marginsAdded(m));
    backdropWidget_->stackUnder(this);
    backdropWidget_->setVisible(!isHidden());
    backdropWidget_->update();
}

CardBackdropItem::CardBackdropItem(CardPanel* panel, QGraphicsItem* parent)
    : QGraphicsItem(parent), panel_(panel) {
    setAcceptedMouseButtons(Qt::NoButton);
}

void CardBackdropItem::follow(const QPointF& panelPos) {
    prepareGeometryChange();
    setPos(panelPos);
    bounds_ = panel_->backdropRect();
    update();
}

QRectF CardBackdropItem::boundingRect() const {
    return bounds_;
}

void CardBackdropItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->drawImage(bounds_.topLeft(), panel_->backdrop(painter->device()->devicePixelRatioF()));
}

} // namespace vesk
