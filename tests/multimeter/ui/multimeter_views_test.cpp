#include "multimeter/ui/multimeter_graph_screen.h"
#include "multimeter/ui/multimeter_screen.h"

#include "settings/theme_manager.h"

#include "fake_services.h"
#include "manual_clock.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(MultimeterView, ReadingsButtonsAndTheQuietDevice) {
    test::FakeServices services;
    int calibrations = 0;
    QStringList ranges;
    MultimeterInputs in;
    in.ch1Voltage = 1.5;
    in.ch2Voltage = 0.25;
    in.resistance = 9000001;
    in.ch1Gain = 1;
    in.ch2Gain = 100;
    MultimeterScreen view;
    QObject::connect(&view, &MultimeterScreen::rangeUp,
                     [&](int channel) { ranges << QString("ch%1 up").arg(channel); });
    QObject::connect(&view, &MultimeterScreen::rangeDown,
                     [&](int channel) { ranges << QString("ch%1 down").arg(channel); });
    QObject::connect(&view, &MultimeterScreen::calibrate, [&] { ++calibrations; });
    view.resize(400, 300); // smaller than the panel: scaled down as a whole
    view.setInputs(in);
    view.show();
    EXPECT_EQ(view.readingTexts(),
              QStringList({"01.500 V", "250.00 mV", QString::fromUtf8("-01.250 V"), "Overload "}));
    for (auto* b : view.panel()->findChildren<QPushButton*>())
        if (b->text() == "Calibrate")
            b->click();
    EXPECT_EQ(calibrations, 1);
    auto buttons = view.panel()->findChildren<QAbstractButton*>();
    // Up and down of CH1, then of CH2, in the order they were built.
    buttons[1]->click();
    buttons[2]->click();
    EXPECT_EQ(ranges, QStringList({"ch1 down", "ch2 up"}));

    bool quietShown = false;
    in.silenceSeconds = 4;
    view.setInputs(in);
    for (auto* l : view.panel()->findChildren<QLabel*>())
        if (l->text() == "No reading from the device for 4 s" && l->isVisibleTo(view.panel()))
            quietShown = true;
    EXPECT_TRUE(quietShown);
}

// What carries a graphics effect is rendered again and blurred whenever anything in it repaints:
// every reading of the multimeter, every frame of the trend's animation.
QStringList widgetsWithEffects(QWidget* root) {
    QStringList found;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w->graphicsEffect())
            found << QString::fromLatin1(w->metaObject()->className());
        if (auto* view = qobject_cast<QGraphicsView*>(w); view && view->scene())
            for (QGraphicsItem* item : view->scene()->items())
                if (item->graphicsEffect())
                    found << QStringLiteral("an item of %1").arg(w->metaObject()->className());
    }
    return found;
}

TEST(DcViews, NothingCarriesAGraphicsEffect) {
    MultimeterScreen readings;
    MultimeterGraphScreen trend;
    for (QWidget* view : {static_cast<QWidget*>(&readings), static_cast<QWidget*>(&trend)}) {
        view->resize(1280, 760);
        view->show();
        EXPECT_EQ(widgetsWithEffects(view), QStringList()) << view->metaObject()->className();
    }
}

TEST(TrendView, WaitsForDataThenFollowsTheHistories) {
    MultimeterGraphScreen view;
    view.resize(900, 600);
    view.show();
    auto* x = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Horizontal).value(0));
    auto* y = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(x && y);
    EXPECT_TRUE(view.isWaiting());
    EXPECT_EQ(x->max(), 10);
    EXPECT_EQ(y->min(), -5);
    view.setInputs({{0, 3.2}, {12.3, 3.2}}, {{12.3, 3.2}});
    EXPECT_FALSE(view.isWaiting());
    EXPECT_EQ(x->max(), 15);
    EXPECT_DOUBLE_EQ(y->min(), 2.7);
    EXPECT_DOUBLE_EQ(y->max(), 3.7);
    EXPECT_EQ(x->titleText(), "Time (s)");
}

// The labels of the time axis as drawn (Qt Charts cuts a label that does not fit with "...").
QStringList timeLabels(MultimeterGraphScreen& view) {
    auto* x = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Horizontal).value(0));
    const QRectF plot = view.chart()->plotArea();
    QStringList labels;
    for (QGraphicsItem* item : view.chart()->scene()->items(Qt::AscendingOrder)) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText() == x->titleText())
            continue;
        const QRectF box = text->sceneBoundingRect();
        if (box.top() >= view.chart()->mapToScene(plot.bottomLeft()).y())
            labels << text->toPlainText();
    }
    return labels;
}

// However long the trend runs, its time labels fit: every 5 s while they do, then at a wider
// step of whole minutes or hours up to the axis' end, never cut.
TEST(TrendView, TimeLabelsFitAtAnyLength) {
    MultimeterGraphScreen view;
    view.resize(900, 600);
    view.show();
    const struct {
        double last;
        double step; // 0: wider than 5 s, whatever the font needs
    } cases[] = {{12.3, 5}, {99, 5}, {140, 0}, {300, 0}, {2000, 0}, {86400, 0}, {40, 5}};
    for (const auto& c : cases) {
        view.setInputs({{std::max(0.0, c.last - 99.8), 1}, {c.last, 1}}, {});
        QCoreApplication::processEvents();
        const QStringList labels = timeLabels(view);
        const std::string shown = std::to_string(c.last) + ": " + labels.join(' ').toStdString();
        ASSERT_GE(labels.size(), 3) << shown;
        std::vector<int> seconds;
        for (const QString& label : labels) {
            bool whole = false;
            seconds.push_back(label.toInt(&whole));
            ASSERT_TRUE(whole) << shown;
        }
        const int step = seconds[1] - seconds[0];
        EXPECT_EQ(seconds.front(), 0) << shown;
        if (c.step > 0)
            EXPECT_EQ(step, c.step) << shown;
        else
            EXPECT_GT(step, 5) << shown;
        EXPECT_EQ(step % 5, 0) << shown;
        for (std::size_t i = 1; i < seconds.size(); ++i)
            EXPECT_EQ(seconds[i] - seconds[i - 1], step) << shown;
        EXPECT_GT(seconds.back() + step, std::ceil(c.last / 5) * 5) << shown;
    }
}

class TrendDrawingTest : public ::testing::Test {
protected:
    test::FakeServices services;
    test::ManualScheduler clock;
    ThemeManager& theme = ThemeManager::instance();
    void SetUp() override {
        theme.ch1Color.set(QColor(255, 0, 0));
        theme.ch2Color.set(QColor(0, 0, 255));
    }
    void TearDown() override { theme.resetToDefaults(); }

    // The first and last column of a part of a widget's picture holding a pixel of about that
    // colour (-1 for none).
    static std::pair<int, int> columnsOf(QWidget& widget, const QRect& part, const QColor& colour) {
        const QImage image = widget.grab(part).toImage();
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <
                    60) {
                    first = first < 0 ? part.left() + x : first;
                    last = part.left() + x;
                    break;
                }
            }
        return {first, last};
    }
};

// Each reading adds a segment that grows out of the line's end over 150 ms; the line before it is
// drawn whole all the time (no redraw from the left). A new channel colour shows at once.
TEST_F(TrendDrawingTest, NewReadingsGrowOutOfTheLineAndTheColoursFollowTheSettings) {
    MultimeterGraphScreen view;
    view.resize(900, 600);
    view.show();
    auto* series = qobject_cast<QLineSeries*>(view.chart()->series().value(0));
    const QGraphicsView* chartView = view.chart()->scene()->views().value(0);
    ASSERT_TRUE(series && chartView);
    // The chart as it is shown: its view's viewport, and points on it.
    QWidget& shown = *chartView->viewport();
    auto inView = [&](const QPointF& inChart) {
        return chartView->mapFromScene(view.chart()->mapToScene(inChart));
    };
    auto at = [&](double seconds, double volts) {
        return inView(view.chart()->mapToPosition(QPointF(seconds, volts), series));
    };
    auto column = [&](double seconds) { return at(seconds, 1.0).x(); };
    // The band of the plot around a level (the lines are flat), without the legend above.
    auto lines = [&](const QColor& colour, double volts = 1.0) {
        const QRectF plot = view.chart()->plotArea();
        const int row = at(0, volts).y();
        return columnsOf(shown,
                         QRect(QPoint(inView(plot.topLeft()).x(), row - 8),
                               QPoint(inView(plot.bottomRight()).x(), row + 8)),
                         colour);
    };
    PointList ch1{{0, 1.0}}, ch2{{0, 2.0}};
    view.setInputs(ch1, ch2);
    for (int reading = 1; reading <= 12; ++reading) {
        ch1.emplace_back(reading, 1.0);
        ch2.emplace_back(reading, 2.0);
        view.setInputs(ch1, ch2);
        QCoreApplication::processEvents();
        auto [first, last] = lines(Qt::red);
        EXPECT_NEAR(first, column(0), 3) << reading;
        EXPECT_NEAR(last, column(reading - 1), 3) << reading;
        clock.advance(MultimeterGraphScreen::animationMs / 2);
        QCoreApplication::processEvents();
        last = lines(Qt::red).second;
        EXPECT_GT(last, column(reading - 1) + 10) << reading;
        EXPECT_LT(last, column(reading) - 10) << reading;
        clock.advance(MultimeterGraphScreen::animationMs / 2);
        QCoreApplication::processEvents();
        std::tie(first, last) = lines(Qt::red);
        EXPECT_NEAR(first, column(0), 3) << reading;
        EXPECT_NEAR(last, column(reading), 3) << reading;
        EXPECT_EQ(series->points().size(), reading + 1);
    }
    EXPECT_NEAR(lines(Qt::blue, 2.0).second, column(12), 3);

    theme.ch1Color.set(QColor(0, 200, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(lines(Qt::red).first, -1);
    EXPECT_NEAR(lines(QColor(0, 200, 0)).second, column(12), 3);
    QStringList legend;
    for (auto* label : view.findChildren<QLabel*>())
        if (label->palette().color(QPalette::WindowText) == QColor(0, 200, 0))
            legend << label->text();
    EXPECT_EQ(legend, QStringList{"CH1"});
}

// Counts the paint events a widget gets, and with `withChildren` those of the widgets in it.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget, bool withChildren = false) {
        widget->installEventFilter(this);
        if (withChildren)
            for (QWidget* child : widget->findChildren<QWidget*>())
                child->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A frame of the growth repaints the growing segments' few pixels: not the chart, the panel or the
// ground under them. What it shows is what the chart draws of lines that end where the segments
// have grown to.
TEST_F(TrendDrawingTest, AFrameOfTheGrowthRepaintsOnlyTheGrowingSegments) {
    MultimeterGraphScreen view;
    view.resize(900, 600);
    view.show();
    QWidget& chart = *view.chart()->scene()->views().value(0)->viewport();
    PointList ch1{{0, 1.0}, {1, 2.0}, {2, 1.5}}, ch2{{0, -1.0}, {1, -1.5}, {2, -1.0}};
    view.setInputs(ch1, ch2);
    QCoreApplication::processEvents();
    ch1.emplace_back(3, 1.2);
    ch2.emplace_back(3, -1.4);
    PaintCount screenPaints(&view); // the panel and the ground: the chart repaints alone
    view.setInputs(ch1, ch2);
    QCoreApplication::processEvents(); // the reading's own repaint
    clock.advance(MultimeterGraphScreen::animationFrameMs);
    QCoreApplication::processEvents(); // the first frame looks at the chart under the segments
    PaintCount chartPaints(&chart);
    clock.advance(MultimeterGraphScreen::animationFrameMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(chartPaints.paints, 0);
    EXPECT_EQ(screenPaints.paints, 0);

    // The same moment drawn by the chart itself; the ranges are those of the growing view.
    const double share =
        2.0 * MultimeterGraphScreen::animationFrameMs / MultimeterGraphScreen::animationMs;
    PointList ch1Now(ch1.begin(), ch1.end() - 1), ch2Now(ch2.begin(), ch2.end() - 1);
    ch1Now.emplace_back(2 + share, 1.5 + (1.2 - 1.5) * share);
    ch2Now.emplace_back(2 + share, -1.0 + (-1.4 + 1.0) * share);
    MultimeterGraphScreen still;
    still.resize(900, 600);
    still.show();
    still.setInputs(ch1Now, ch2Now);
    QCoreApplication::processEvents();
    const QImage shown = chart.grab().toImage();
    const QImage drawn = still.chart()->scene()->views().value(0)->viewport()->grab().toImage();
    ASSERT_EQ(shown.size(), drawn.size());
    // Where a segment joins its line the two are antialiased a little differently: a few pixels
    // at each of the two joints (counted in device pixels).
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor a = shown.pixelColor(x, y), b = drawn.pixelColor(x, y);
            differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                             std::abs(a.blue() - b.blue()) >
                         48;
        }
    EXPECT_LE(differing, 8 * shown.devicePixelRatio() * shown.devicePixelRatio());
}

// The growth takes a frame at most every animationFrameMs, and none for segments shorter than a
// pixel (a long trend's readings move its line's end by less than that); then nothing is painted.
TEST_F(TrendDrawingTest, FramesFollowTheLengthOfTheGrowth) {
    const struct {
        double start, step, end; // the history's times, in seconds
        int most, least;         // frames painted before the growth ends
    } cases[] = {
        {0, 1, 8, MultimeterGraphScreen::animationMs / MultimeterGraphScreen::animationFrameMs, 3},
        // The time axis runs to 600 s: a reading adds a quarter of a pixel.
        {480, 0.2, 600, 0, 0},
    };
    for (const auto& c : cases) {
        MultimeterGraphScreen view;
        view.resize(900, 600);
        view.show();
        PointList ch1, ch2;
        for (int k = 0; c.start + k * c.step <= c.end + 1e-9; ++k) {
            ch1.emplace_back(c.start + k * c.step, 1.0 + 0.001 * (k % 2));
            ch2.emplace_back(c.start + k * c.step, 2.0);
        }
        const QPointF last = ch1.back();
        ch1.pop_back();
        ch2.pop_back();
        view.setInputs(ch1, ch2);
        QCoreApplication::processEvents();
        ch1.push_back(last);
        ch2.emplace_back(last.x(), 2.0);
        view.setInputs(ch1, ch2);
        QCoreApplication::processEvents();
        // The moments at which the chart or anything on it was painted.
        PaintCount paints(view.chart()->scene()->views().value(0)->viewport(), true);
        int frames = 0;
        for (int ms = 1; ms < MultimeterGraphScreen::animationMs; ++ms) {
            const int before = paints.paints;
            clock.advance(1);
            QCoreApplication::processEvents();
            frames += paints.paints > before;
        }
        EXPECT_LE(frames, c.most) << c.start;
        EXPECT_GE(frames, c.least) << c.start;
        clock.advance(1);
        QCoreApplication::processEvents();
        // Grown, it stays as it is.
        const int grown = paints.paints;
        clock.advance(200);
        QCoreApplication::processEvents();
        EXPECT_EQ(paints.paints, grown) << c.start;
    }
}

} // namespace
} // namespace vesk
