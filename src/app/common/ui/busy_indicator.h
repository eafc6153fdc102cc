#pragma once

#include <QColor>
#include <QWidget>

namespace vesk {

// A small spinning progress circle. Its animation is purely visual and runs on a real timer
// only while it is visible.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(int diameter = 18, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QColor color_{Qt::white};
    int angle_ = 0;
    int timerId_ = 0;
};

} // namespace vesk
