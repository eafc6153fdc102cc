// The yardstick for the running program's CPU: the smallest Qt Widgets program that does what the
// demo oscilloscope does on every frame, and nothing else. One 1280x800 window (its title says
// "Vesk Yardstick") repaints a band across its middle ten times a second: the band filled, and
// unless --fill-only two antialiased 2-pixel traces of 512 points drawn over it. Measured beside
// the program in the same run (bench/views_cpu.sh), it shows what the machine spends on Qt's
// painting and X11 work alone, so that a slower or busier machine shows as a higher floor.
//
// Usage: minimal_widget [--fill-only] [--band PIXELS (default 240)]

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

class Band : public QWidget {
public:
    Band(int bandHeight, bool traces) : bandHeight_(bandHeight), traces_(traces) {
        setWindowTitle(QStringLiteral("Vesk Yardstick"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(1280, 800);
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++frame_;
            update(band());
        });
        timer_.start(100);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0x1A, 0x16, 0x25));
        if (!traces_)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        const QRect b = band();
        const QColor colours[] = {QColor(0x95, 0x75, 0xCD), QColor(0x4D, 0xB6, 0xAC)};
        for (int channel = 0; channel < 2; ++channel) {
            QPolygonF line;
            line.reserve(points);
            for (int i = 0; i < points; ++i) {
                const double phase = 2 * std::numbers::pi * (i * 4.0 / points + frame_ * 0.05);
                const double y = std::sin(phase + channel) * (b.height() / 2.0 - 12);
                line << QPointF(i * (width() - 1.0) / (points - 1), b.center().y() + y);
            }
            p.setPen(QPen(colours[channel], 2));
            p.drawPolyline(line);
        }
    }

private:
    static constexpr int points = 512;
    QRect band() const { return QRect(0, (height() - bandHeight_) / 2, width(), bandHeight_); }

    int bandHeight_;
    bool traces_;
    int frame_ = 0;
    QTimer timer_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--band"));
    const int bandHeight = at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : 240;
    Band window(bandHeight, !args.contains(QStringLiteral("--fill-only")));
    window.show();
    return app.exec();
}
