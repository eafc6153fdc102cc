#include "multimeter/ui/multimeter_graph_screen.h"

#include "common/clock.h"
#include "common/number_format.h"
#include "common/ui/card_panel.h"
#include "common/ui/style_kit.h"
#include "multimeter/readings.h"
#include "settings/theme_manager.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineF>
#include <QLineSeries>
#include <QPainter>
#include <QPolygonF>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace vesk {

namespace {

const QColor panelGrey(0x2A, 0x2A, 0x2E);
const QColor outline(0x42, 0xA5, 0xF5, 0x55);
const QColor faint(255, 255, 255, 0x26);

// Hands the square and the label back through the pointers so that applyColours() can recolour
// them later. The square fills itself from its palette's Window colour. The item has no parent
// until the caller adds it to a layout.
QWidget* legendItem(const QString& name, QWidget** square, QLabel** label) {
    auto* w = new QWidget();
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    *square = new QWidget();
    (*square)->setFixedSize(10, 10);
    (*square)->setAutoFillBackground(true);
    row->addWidget(*square);
    *label = style::label(name, {13, true, Qt::white});
    row->addWidget(*label);
    return w;
}

void styleAxis(QValueAxis* axis) {
    axis->setLabelsColor(QColor(255, 255, 255, 0xB3));
    axis->setGridLineColor(faint);
    axis->setLinePenColor(faint);
    // The axis returns a copy of its font, so the changed copy has to be set again.
    QFont f = axis->labelsFont();
    f.setPixelSize(11);
    axis->setLabelsFont(f);
}

// The step between time labels: every 5 s while the labels fit the axis, else the first wider
// step of whole minutes or hours at which they do (Qt Charts would cut them to "...").
double timeLabelStep(double axisSeconds, double axisPixels, double labelPixels) {
    static constexpr double steps[] = {5, 10, 20, 30, 60, 120, 300, 600, 1200, 1800, 3600};
    auto fits = [&](double step) { return axisPixels * step / axisSeconds >= labelPixels; };
    if (axisPixels <= 0 || axisSeconds <= 0)
        return steps[0];
    for (const double step : steps)
        if (fits(step))
            return step;
    double step = steps[std::size(steps) - 1];
    while (!fits(step))
        step *= 2;
    return step;
}

// The nearest point of a list to a time, if the list has any.
std::optional<QPointF> nearest(const QList<QPointF>& points, double x) {
    // The comparison is strict, so on a tie the earlier point wins: with points at 1 s and 3 s, a
    // press at 2 s finds the one at 1 s.
    std::optional<QPointF> best;
    for (const QPointF& p : points)
        if (!best || std::fabs(p.x() - x) < std::fabs(best->x() - x))
            best = p;
    return best;
}

} // namespace

// Draws growing segments over a picture of the chart's viewport under them. It is opaque, so a
// frame repaints its own few pixels and nothing of the chart, the panel or the ground beneath.
class GrowingSegments : public QWidget {
public:
    struct Segment {
        QPolygonF points; // in the viewport's coordinates
        QPen pen;
    };

    explicit GrowingSegments(QWidget* viewport) : QWidget(viewport) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    // Covers `box` of the viewport, on `picture` of what the viewport shows there; the segments
    // are cut at `clip` (the plot area), as the chart cuts its lines.
    void place(const QRect& box, const QRectF& clip, QImage picture) {
        picture_ = std::move(picture);
        clip_ = clip;
        setGeometry(box);
        show();
        raise();
    }
    void draw(std::vector<Segment> segments) {
        segments_ = std::move(segments);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), picture_);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-pos());
        p.setClipRect(clip_);
        for (const Segment& segment : segments_) {
            p.setPen(segment.pen);
            p.drawPolyline(segment.points);
        }
    }

private:
    QImage picture_;
    QRectF clip_;
    std::vector<Segment> segments_;
};

MultimeterGraphScreen::MultimeterGraphScreen(QWidget* parent)
    : TrendView(parent), panel_(new CardPanel(panelGrey, outline, 12)), view_(new QChartView()),
      chart_(new QChart()), ch1_(new QLineSeries()), ch2_(new QLineSeries()),
      xAxis_(new QValueAxis()), yAxis_(new QValueAxis()), waiting_(nullptr) {
    panel_->setParent(this);
    // The view has no control of its own: a new view puts the focus on it, read by its heading.
    setAccessibleName(tr("DC Voltage Trend"));
    for (auto*& growth : growth_)
        growth = new GrowingSegments(view_->viewport());
    // The graph is looked at, not used: the keyboard passes it by. Its last readings are read
    // from the multimeter view.
    view_->setAccessibleName(tr("DC voltage trend graph"));
    view_->setFocusPolicy(Qt::NoFocus);
    view_->viewport()->setFocusPolicy(Qt::NoFocus);
    // Painted once behind the panel: an effect on it would blur it again on every frame of the
    // line's animation.
    panel_->setShadow({});

    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(16, 12, 16, 12);
    auto* heading = new QHBoxLayout();
    heading->addStretch(1);
    heading->addWidget(style::label(tr("DC Voltage Trend"), {16, true, Qt::white}));
    heading->addStretch(1);
    heading->addWidget(legendItem(QStringLiteral("CH1"), &legend_[0].square, &legend_[0].name));
    heading->addSpacing(8);
    heading->addWidget(legendItem(QStringLiteral("CH2"), &legend_[1].square, &legend_[1].name));
    column->addLayout(heading);

    chart_->setBackgroundVisible(false);
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    // Qt Charts' own series animation redraws every line from the left at each replace: the trend
    // animates its new readings itself (drawLines).
    chart_->setAnimationOptions(QChart::NoAnimation);
    QLineSeries* lines[] = {ch1_, ch2_};
    for (int i = 0; i < 2; ++i) {
        chart_->addSeries(lines[i]);
        marks_[i] = new QScatterSeries();
        marks_[i]->setMarkerSize(12);
        marks_[i]->setBorderColor(Qt::white);
        chart_->addSeries(marks_[i]);
        connect(lines[i], &QLineSeries::pressed, this, &MultimeterGraphScreen::showValuesAt);
    }
    applyColours();
    auto& theme = ThemeManager::instance();
    colours_ = subscribeAll({&theme.ch1Color, &theme.ch2Color}, [this] { applyColours(); });
    animation_ = Scheduler::current().createTimer();
    animation_->setSingleShot(true);
    connect(animation_.get(), &Timer::timeout, this, &MultimeterGraphScreen::animationFrame);
    styleAxis(xAxis_);
    styleAxis(yAxis_);
    xAxis_->setTitleText(tr("Time (s)"));
    xAxis_->setTitleBrush(QColor(255, 255, 255, 0xB3));
    xAxis_->setLabelFormat(QStringLiteral("%.0f"));
    xAxis_->setTickType(QValueAxis::TicksDynamic);
    xAxis_->setTickAnchor(0);
    xAxis_->setTickInterval(5);
    connect(chart_, &QChart::plotAreaChanged, this, [this] {
        fitTimeLabels();
        underChanged();
    });
    yAxis_->setLabelFormat(QStringLiteral("%.1f"));
    chart_->addAxis(xAxis_, Qt::AlignBottom);
    chart_->addAxis(yAxis_, Qt::AlignLeft);
    for (QAbstractSeries* series : chart_->series()) {
        series->attachAxis(xAxis_);
        series->attachAxis(yAxis_);
    }
    view_->setChart(chart_);
    view_->setRenderHint(QPainter::Antialiasing);
    // The chart lies wholly on the panel's plain fill: its view fills itself with the same grey
    // and is opaque, so that it repaints alone, without the panel and the ground under it.
    view_->setBackgroundBrush(panelGrey);
    view_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    view_->setFrameShape(QFrame::NoFrame);
    column->addWidget(view_, 1);
    waiting_ = style::label(tr("Waiting for data..."), {13, false, QColor(0x9E, 0x9E, 0x9E)});
    waiting_->setAlignment(Qt::AlignCenter);
    column->addWidget(waiting_);
    setInputs({}, {});
}

MultimeterGraphScreen::~MultimeterGraphScreen() = default;

void MultimeterGraphScreen::setInputs(const PointList& ch1History, const PointList& ch2History,
                                      bool paused) {
    const PointList* histories[] = {&ch1History, &ch2History};
    bool growing = false;
    for (int i = 0; i < 2; ++i) {
        Line& line = lines_[i];
        QList<QPointF> readings(histories[i]->begin(), histories[i]->end());
        // Readings later than the last one shown grow out of it, when it is still the reading
        // before them; anything else (a fresh history) is drawn as it is at once.
        qsizetype settled = readings.size();
        if (!line.readings.isEmpty()) {
            while (settled > 0 && readings[settled - 1].x() > line.readings.back().x())
                --settled;
        }
        const bool grows = settled > 0 && settled < readings.size() &&
                           readings[settled - 1] == line.readings.back();
        line.growsFrom = grows ? std::optional<QPointF>(line.readings.back()) : std::nullopt;
        line.settled = grows ? settled : readings.size();
        line.readings = std::move(readings);
        growing = growing || grows;
    }
    ch1_->setVisible(!ch1History.empty());
    ch2_->setVisible(!ch2History.empty());
    const TrendRange range = trendRange(ch1History, ch2History);
    xAxis_->setRange(range.minX, range.maxX);
    yAxis_->setRange(range.minY, range.maxY);
    fitTimeLabels();
    const bool empty = ch1History.empty() && ch2History.empty();
    waiting_->setText(!paused ? tr("Waiting for data...")
                      : empty ? tr("Paused: press run to read")
                              : tr("Paused"));
    waiting_->setVisible(empty || paused);
    clearGrowth();
    if (growing) {
        animationStartMs_ = Scheduler::current().nowMs();
        frameMs_ = frameInterval();
        animation_->start(frameMs_);
    } else {
        animation_->stop();
    }
    // The chart shows the new readings where they grow from until they have grown.
    QLineSeries* series[] = {ch1_, ch2_};
    for (int i = 0; i < 2; ++i) {
        const Line& line = lines_[i];
        QList<QPointF> shown = line.readings;
        if (line.growsFrom)
            std::fill(shown.begin() + line.settled, shown.end(), *line.growsFrom);
        series[i]->replace(shown);
    }
}

QPointF MultimeterGraphScreen::inViewport(const QPointF& value) const {
    return view_->viewportTransform().map(chart_->mapToScene(chart_->mapToPosition(value, ch1_)));
}

int MultimeterGraphScreen::frameInterval() const {
    double reach = 0; // the longest growing segment, in device pixels
    for (const Line& line : lines_) {
        if (!line.growsFrom)
            continue;
        const QPointF from = inViewport(*line.growsFrom);
        for (qsizetype k = line.settled; k < line.readings.size(); ++k)
            reach = std::max(reach, QLineF(from, inViewport(line.readings[k])).length());
    }
    reach *= devicePixelRatioF();
    if (reach < 1)
        return animationMs; // nothing to see before it has grown
    return std::clamp(static_cast<int>(animationMs / reach), animationFrameMs, animationMs);
}

void MultimeterGraphScreen::placeGrowth() {
    const QRectF plot = chart_->plotArea();
    const QRectF clip(view_->viewportTransform().map(chart_->mapToScene(plot.topLeft())),
                      plot.size());
    // Each channel's box: its segments at their full length, with room for the pen's width, its
    // square caps and the antialiasing.
    QRectF boxes[2];
    for (int i = 0; i < 2; ++i) {
        const Line& line = lines_[i];
        if (!line.growsFrom)
            continue;
        QPolygonF reach{inViewport(*line.growsFrom)};
        for (qsizetype k = line.settled; k < line.readings.size(); ++k)
            reach << inViewport(line.readings[k]);
        boxes[i] = reach.boundingRect().adjusted(-3, -3, 3, 3) & clip.adjusted(-1, -1, 1, 1);
    }
    // Two opaque widgets that overlap would each hide the other's segment: one widget then draws
    // both.
    if (!boxes[0].isEmpty() && !boxes[1].isEmpty() && boxes[0].intersects(boxes[1])) {
        boxes[0] |= boxes[1];
        boxes[1] = {};
    }
    QRect all;
    for (const QRectF& box : boxes)
        if (!box.isEmpty())
            all |= box.toAlignedRect();
    // One picture of what the viewport shows under both: the chart is drawn once.
    QWidget* viewport = view_->viewport();
    const double ratio = viewport->devicePixelRatioF();
    QImage under(all.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    under.setDevicePixelRatio(ratio);
    under.fill(Qt::transparent);
    if (!all.isEmpty())
        viewport->render(&under, QPoint(), QRegion(all), QWidget::DrawWindowBackground);
    for (int i = 0; i < 2; ++i) {
        if (boxes[i].isEmpty()) {
            growth_[i]->hide();
            continue;
        }
        const QRect box = boxes[i].toAlignedRect();
        QImage part =
            under.copy(QRect((box.topLeft() - all.topLeft()) * ratio, box.size() * ratio));
        part.setDevicePixelRatio(ratio);
        growth_[i]->place(box, clip, std::move(part));
    }
    growthPlaced_ = true;
}

void MultimeterGraphScreen::clearGrowth() {
    for (GrowingSegments* growth : growth_)
        growth->hide();
    growthPlaced_ = false;
}

void MultimeterGraphScreen::settle() {
    clearGrowth();
    QLineSeries* series[] = {ch1_, ch2_};
    for (int i = 0; i < 2; ++i) {
        if (!lines_[i].growsFrom)
            continue;
        lines_[i].growsFrom.reset();
        series[i]->replace(lines_[i].readings);
    }
}

void MultimeterGraphScreen::underChanged() {
    if (animation_ && animation_->isActive())
        clearGrowth(); // the next frame places them again
    else
        settle();
}

void MultimeterGraphScreen::drawLines(double share) {
    if (!growthPlaced_)
        placeGrowth();
    QLineSeries* series[] = {ch1_, ch2_};
    std::vector<GrowingSegments::Segment> segments[2];
    for (int i = 0; i < 2; ++i) {
        const Line& line = lines_[i];
        if (!line.growsFrom)
            continue;
        QPolygonF points{inViewport(*line.growsFrom)};
        for (qsizetype k = line.settled; k < line.readings.size(); ++k)
            points << inViewport(*line.growsFrom + (line.readings[k] - *line.growsFrom) * share);
        // The first widget draws both channels when the second is not shown.
        segments[growth_[i]->isHidden() ? 0 : i].push_back({points, series[i]->pen()});
    }
    for (int i = 0; i < 2; ++i)
        if (!growth_[i]->isHidden())
            growth_[i]->draw(std::move(segments[i]));
}

void MultimeterGraphScreen::animationFrame() {
    const std::int64_t elapsed = Scheduler::current().nowMs() - animationStartMs_;
    if (elapsed < animationMs) {
        // The last frame falls on the end of the animation, not up to a frame after it.
        animation_->start(
            static_cast<int>(std::min<std::int64_t>(frameMs_, animationMs - elapsed)));
        drawLines(static_cast<double>(elapsed) / animationMs);
        return;
    }
    // Grown. The segments stay drawn over the chart until the next reading, or until anything
    // under them changes: handing them to the chart now would repaint all of it once more.
    if (growthPlaced_)
        drawLines(1);
    else
        settle();
}

void MultimeterGraphScreen::applyColours() {
    const QColor colours[] = {ThemeManager::instance().ch1Color(),
                              ThemeManager::instance().ch2Color()};
    QLineSeries* lines[] = {ch1_, ch2_};
    for (int i = 0; i < 2; ++i) {
        lines[i]->setPen(QPen(colours[i], 2));
        marks_[i]->setColor(colours[i]);
        marks_[i]->setPen(QPen(Qt::white, 2));
        QPalette square = legend_[i].square->palette();
        square.setColor(QPalette::Window, colours[i]);
        legend_[i].square->setPalette(square);
        style::applyText(legend_[i].name, {13, true, colours[i]});
    }
    underChanged();
}

void MultimeterGraphScreen::fitTimeLabels() {
    // The widest label is the longest number; a gap keeps neighbours apart.
    const QFontMetricsF metrics(xAxis_->labelsFont());
    const double labelPixels =
        metrics.horizontalAdvance(QString::number(xAxis_->max(), 'f', 0)) + metrics.height();
    const double step =
        timeLabelStep(xAxis_->max() - xAxis_->min(), chart_->plotArea().width(), labelPixels);
    if (step != xAxis_->tickInterval())
        xAxis_->setTickInterval(step);
}

bool MultimeterGraphScreen::isWaiting() const {
    // Asks whether the label would show if this widget did, so the answer holds before the screen
    // is on display.
    return waiting_->isVisibleTo(this);
}

void MultimeterGraphScreen::showValuesAt(const QPointF& value) {
    underChanged(); // the marks may lie under the growing segments
    QStringList lines;
    const QString names[] = {QStringLiteral("CH1"), QStringLiteral("CH2")};
    for (int i = 0; i < 2; ++i) {
        marks_[i]->clear();
        if (const auto point = nearest(lines_[i].readings, value.x())) {
            marks_[i]->append(*point);
            lines << QStringLiteral("%1: %2 s, %3 V")
                         .arg(names[i], formatFixed(point->x(), 1), formatFixed(point->y(), 3));
        }
    }
    QToolTip::showText(QCursor::pos(), lines.join(QLatin1Char('\n')), view_);
}

void MultimeterGraphScreen::layoutPanel() {
    // Leaves at least 12 pixels on each side: a widget of 600 x 400 gets a panel of 576 x 376 at
    // (12, 12), one of 1000 x 700 the full 800 x 500 at (100, 100).
    const QSize size = largestPanel.boundedTo(this->size() - QSize(24, 24));
    panel_->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void MultimeterGraphScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 230)); // darkened chart area
}

void MultimeterGraphScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanel();
    underChanged();
}

} // namespace vesk

// C linkage keeps the symbol's name plain, so it can be looked up by that name in the loaded
// module. The name and signature are therefore a contract with the loader. A parent, when given,
// owns the widget.
extern "C" Q_DECL_EXPORT vesk::TrendView* vesk_create_trend_view(QWidget* parent) {
    return new vesk::MultimeterGraphScreen(parent);
}
