#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vesk {

// A drop shadow under a panel, as QGraphicsDropShadowEffect draws it: blurred over blurRadius
// pixels, moved by offset and tinted with colour.
struct DropShadow {
    double blurRadius = 24;
    QPointF offset{0, 6};
    QColor colour{0, 0, 0, 160};
};

class CardBackdrop;

// A rounded panel with a fill and a thin outline, painted by hand (a style sheet's radius is not
// drawn on every kind of parent).
//
// With a shadow, the box and its shadow are painted once into an image (backdrop()) by the same
// QGraphicsDropShadowEffect, and that image is painted behind the panel, which then paints only
// its contents. A live effect on the panel would render the panel again and blur it whenever
// anything in it repaints: a reading that changes, a line that animates. Inside a parent widget
// the image is painted by a sibling kept right under the panel; a panel shown in a graphics scene
// has it painted by a CardBackdropItem.
class CardPanel : public QWidget {
public:
    CardPanel(const QColor& fill, const QColor& outline, double radius, QWidget* parent = nullptr);
    ~CardPanel() override;
    // The rounded box the panel paints, in its own coordinates.
    QPainterPath box() const;

    void setShadow(const DropShadow& shadow);
    bool hasShadow() const { return shadow_.has_value(); }
    // The box with its shadow at the panel's size for a device pixel ratio, made when first asked
    // for at that size and ratio; it covers backdropRect() in the panel's coordinates.
    const QImage& backdrop(double devicePixelRatio) const;
    QRect backdropRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paintBox(QPainter& p) const;
    void placeBackdrop();

    QColor fill_;
    QColor outline_;
    double radius_;
    std::optional<DropShadow> shadow_;
    QPointer<CardBackdrop> backdropWidget_;
    mutable QImage backdrop_;
};

// Paints a shadowed CardPanel's backdrop in a graphics scene, under the panel's proxy (give it a
// lower z value). It follows the proxy's position; the proxy's widget must be the panel.
class CardBackdropItem : public QGraphicsItem {
public:
    CardBackdropItem(CardPanel* panel, QGraphicsItem* parent = nullptr);
    // Call when the panel has moved or changed size.
    void follow(const QPointF& panelPos);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    CardPanel* panel_;
    QRectF bounds_;
};

} // namespace vesk
