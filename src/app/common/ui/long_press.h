#pragma once

#include <QObject>

#include <memory>

class QAbstractButton;

namespace vesk {

class Timer;

// Adds a long press to a button: holding it down for longPressMs emits longPressed(), and the
// release that follows is then not also a click.
class LongPress : public QObject {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    explicit LongPress(QAbstractButton* button);
    ~LongPress() override;

signals:
    void longPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* button_;
    std::unique_ptr<Timer> timer_;
    bool fired_ = false;
};

} // namespace vesk
