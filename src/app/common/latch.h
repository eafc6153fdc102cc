#pragma once

#include <QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

namespace vesk {

// A one-shot flag a coroutine can wait for. Connect any number of signals to fire(); wait() returns
// at once when it already fired, so a signal that came before the wait is never missed.
class Latch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void fire() {
        if (fired_)
            return;
        fired_ = true;
        emit fired();
    }
    void reset() { fired_ = false; }

    QCoro::Task<> wait() {
        if (!fired_) {
            auto signal = qCoro(this, &Latch::fired);
            co_await signal;
        }
    }

signals:
    void fired();

private:
    bool fired_ = false;
};

} // namespace vesk
