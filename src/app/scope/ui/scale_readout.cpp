#include "scope/ui/scale_readout.h"

#include "common/ui/accessibility.h"
#include "common/ui/icon_font.h"
#include "scope/measurements.h"

#include <QPainter>

namespace vesk {

namespace {
constexpr int padding = 6;
constexpr int lineHeight = 16;
constexpr int clippingGap = 8;

QFont readoutFont(const QFont& base, bool bold) {
    QFont f = base;
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}
} // namespace

ScaleReadout::ScaleReadout(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::markReading(this, tr("Scale"));
}

void ScaleReadout::setInputs(const ScopeState& s, const ChartStyle& style) {
    std::vector<Line> lines;
    auto label = [](std::string_view v) {
        return QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
    };
    lines.push_back({tr("%1/div").arg(timebaseLabel(s.timebaseIndex)), Qt::white, false});
    lines.push_back(
        {tr("CH1: %1").arg(label(voltsPerDivLabels[static_cast<std::size_t>(s.ch1ScaleIndex)])),
         style.ch1, true});
    lines.push_back(
        {tr("CH2: %1").arg(label(voltsPerDivLabels[static_cast<std::size_t>(s.ch2ScaleIndex)])),
         style.ch2, true});
    if (s.hasMath())
        lines.push_back(
            {tr("Math: %1")
                 .arg(label(voltsPerDivLabels[static_cast<std::size_t>(s.mathScaleIndex)])),
             style.math, true});
    const bool changed =
        lines.size() != lines_.size() || clipping_ != s.clipping ||
        !std::equal(lines.begin(), lines.end(), lines_.begin(), [](const Line& a, const Line& b) {
            return a.text == b.text && a.color == b.color;
        });
    if (!changed)
        return;
    lines_ = std::move(lines);
    clipping_ = s.clipping;
    QStringList spoken;
    for (const Line& l : lines_)
        spoken << l.text;
    if (clipping_)
        spoken << tr("clipping");
    // The scales change at a command, never by themselves: each change is heard at once.
    a11y::setReading(this, spoken.join(QStringLiteral(", ")), a11y::Pace::urgent);
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize ScaleReadout::sizeHint() const {
    int width = 0;
    for (const Line& l : lines_)
        width =
            std::max(width, QFontMetrics(readoutFont(font(), l.bold)).horizontalAdvance(l.text));
    int height = static_cast<int>(lines_.size()) * lineHeight + 2 * padding;
    if (clipping_) {
        width = std::max(width,
                         QFontMetrics(readoutFont(font(), true)).horizontalAdvance(tr("CLIPPING")));
        height += clippingGap + lineHeight + 2 * padding;
    }
    return {width + 2 * padding, height};
}

QRectF ScaleReadout::scalesBox() const {
    return QRectF(0, 0, width(), static_cast<int>(lines_.size()) * lineHeight + 2 * padding);
}

QRectF ScaleReadout::warningBox() const {
    if (!clipping_)
        return {};
    const int w =
        QFontMetrics(readoutFont(font(), true)).horizontalAdvance(tr("CLIPPING")) + 2 * padding;
    return QRectF(width() - w, scalesBox().bottom() + clippingGap, w, lineHeight + 2 * padding);
}

QPainterPath ScaleReadout::boxes() const {
    QPainterPath path;
    path.addRoundedRect(scalesBox(), 4, 4);
    if (clipping_)
        path.addRoundedRect(warningBox(), 4, 4);
    return path;
}

void ScaleReadout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor box(0, 0, 0, 128);
    p.setPen(Qt::NoPen);
    p.setBrush(box);
    p.drawRoundedRect(scalesBox(), 4, 4);
    int y = padding;
    for (const Line& l : lines_) {
        p.setFont(readoutFont(font(), l.bold));
        p.setPen(l.color);
        p.drawText(QRect(padding, y, width() - 2 * padding, lineHeight),
                   Qt::AlignRight | Qt::AlignVCenter, l.text);
        y += lineHeight;
    }
    if (clipping_) {
        const QRectF warn = warningBox();
        p.setPen(Qt::NoPen);
        p.setBrush(box);
        p.drawRoundedRect(warn, 4, 4);
        p.setFont(readoutFont(font(), true));
        p.setPen(Qt::red);
        p.drawText(warn, Qt::AlignCenter, tr("CLIPPING"));
    }
}

ZoomOverlay::ZoomOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZoomOverlay::setSpectrum(bool spectrum) {
    if (spectrum_ == spectrum)
        return;
    spectrum_ = spectrum;
    update();
}

QFont ZoomOverlay::textFont() const {
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

std::vector<ZoomOverlay::Label> ZoomOverlay::labels() const {
    const QPointF c = QRectF(rect()).center();
    const double hw = width() / 2.0;
    const double hh = height() / 2.0;
    struct Place {
        QPointF at;
        const char* arrow;
        const char* time;
        const char* spectrum;
    };
    const Place places[] = {
        {{c.x(), c.y() - 0.75 * hh},
         "arrow_upward",
         QT_TR_NOOP("ZOOM OUT"),
         QT_TR_NOOP("ZOOM OUT (dB)")},
        {{c.x(), c.y() + 0.75 * hh},
         "arrow_downward",
         QT_TR_NOOP("ZOOM IN"),
         QT_TR_NOOP("ZOOM IN (dB)")},
        {{c.x() - 0.85 * hw, c.y()},
         "arrow_back",
         QT_TR_NOOP("ZOOM IN"),
         QT_TR_NOOP("ZOOM OUT (Hz)")},
        {{c.x() + 0.85 * hw, c.y()},
         "arrow_forward",
         QT_TR_NOOP("ZOOM OUT"),
         QT_TR_NOOP("ZOOM IN (Hz)")},
    };
    const QFontMetrics metrics(textFont());
    std::vector<Label> out;
    for (const Place& l : places) {
        const QString text = tr(spectrum_ ? l.spectrum : l.time);
        const int w = std::max(metrics.horizontalAdvance(text), 26) + 16;
        const int h = 26 + metrics.height() + 12;
        out.push_back({QRectF(l.at.x() - w / 2.0, l.at.y() - h / 2.0, w, h),
                       QString::fromLatin1(l.arrow), text});
    }
    return out;
}

QPainterPath ZoomOverlay::boxes() const {
    QPainterPath path;
    for (const Label& l : labels())
        path.addRoundedRect(l.box, 8, 8);
    return path;
}

void ZoomOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont text = textFont();
    const QFontMetrics metrics(text);
    for (const Label& l : labels()) {
        const QRectF& box = l.box;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawRoundedRect(box, 8, 8);
        p.setPen(Qt::white);
        p.setFont(IconFont::font(26));
        p.drawText(QRectF(box.left(), box.top() + 4, box.width(), 26), Qt::AlignCenter, l.arrow);
        p.setFont(text);
        p.drawText(QRectF(box.left(), box.top() + 30, box.width(), metrics.height()),
                   Qt::AlignCenter, l.text);
    }
}

} // namespace vesk
