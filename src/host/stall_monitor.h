#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace vesk::host {

// Measures how late the event loop runs a 10 ms timer, and writes the largest delay of every
// ten seconds to standard error ("[stall] ..."), for the soak test. Started only when the
// environment asks for it (VESK_STALL_REPORT=1).
class StallMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int tickMs = 10;
    static constexpr int reportMs = 10000;

    explicit StallMonitor(QObject* parent = nullptr);

private:
    void tick();

    QTimer timer_;
    QElapsedTimer sinceTick_;
    QElapsedTimer sinceReport_;
    qint64 worstMs_ = 0;
};

} // namespace vesk::host
