// A flood of DNS-SD announcements into the real connection screen, shown offscreen at 1280x800 and
// running its event loop: every announcement is a distinct device (its own name, host and
// address), posted to the UI thread through the fake browser as the Avahi browser posts one. The
// first argument is how many devices are announced, the second how many arrive at once (1: one
// per pass of the event loop; all: the daemon's answers came faster than the window took them).
// Reported: the longest stall of the event loop (the longest gap between two ticks of a 1 ms
// timer), the time until all were taken, and the growth of the process's resident memory from
// the shown, empty list to the full one.

#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"

#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

using namespace vesk;

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_AnnouncementFlood(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int atOnce = static_cast<int>(state.range(1));
    for (auto _ : state) {
        test::ManualScheduler clock;
        test::FakeServices services;
        test::FakeContext ctx;
        ConnectionScreen screen(ctx.context);
        screen.resize(1280, 800);
        screen.show();
        clock.advance(ConnectionScreenState::discoveryDelayMs);
        QCoreApplication::processEvents();
        if (services.browser.listeners.empty()) {
            state.SkipWithError("discovery did not start");
            return;
        }
        const auto found = services.browser.listeners.back().found;
        const double before = residentMegabytes();

        QEventLoop loop;
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        int posted = 0;
        int delivered = 0;
        QElapsedTimer all;
        QTimer feeder;
        feeder.setInterval(0);
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            for (int k = 0; k < atOnce && posted < count; ++k, ++posted) {
                const int i = posted;
                const QString hex =
                    QStringLiteral("%1").arg(0x10000000 + i, 8, 16, QLatin1Char('0'));
                platform::DiscoveredService service{
                    QStringLiteral("Vesk Scope ") + hex,
                    QStringLiteral("vesk-") + hex + QStringLiteral(".local"),
                    {QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 0xFF).arg(i & 0xFF)},
                    80};
                QMetaObject::invokeMethod(
                    &screen,
                    [&, service] {
                        found(service);
                        ++delivered;
                    },
                    Qt::QueuedConnection);
            }
            if (posted == count)
                feeder.stop();
        });
        QTimer done;
        done.setInterval(20);
        int quietTicks = 0;
        QObject::connect(&done, &QTimer::timeout, [&] {
            // Idle for a while after the last one: everything it caused has been drawn.
            quietTicks = delivered == count && sinceTick.elapsed() < 5 ? quietTicks + 1 : 0;
            if (quietTicks == 3)
                loop.quit();
        });
        all.start();
        sinceTick.start();
        heartbeat.start();
        feeder.start();
        done.start();
        loop.exec();
        state.counters["longest_stall_ms"] = double(longest) / 1e6;
        state.counters["flood_s"] = double(all.nsecsElapsed()) / 1e9;
        state.counters["rss_growth_MB"] = residentMegabytes() - before;
        screen.dispose();
    }
}
BENCHMARK(BM_AnnouncementFlood)
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({500, 500})
    ->Args({1000, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
