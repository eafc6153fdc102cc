#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vesk {

// An on/off switch: a rounded track with a round thumb, the track in the accent colour when on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QColor& accent, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
};

} // namespace vesk
