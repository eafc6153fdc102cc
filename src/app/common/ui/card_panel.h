#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

namespace vesk {

// A rounded panel with a fill and a thin outline, painted by hand (a style sheet's radius is not
// drawn on every kind of parent).
class CardPanel : public QWidget {
public:
    CardPanel(const QColor& fill, const QColor& outline, double radius, QWidget* parent = nullptr);
    // The rounded box the panel paints, in its own coordinates.
    QPainterPath box() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor outline_;
    double radius_;
};

} // namespace vesk
