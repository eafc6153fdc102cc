#include "multimeter/ui/multimeter_screen.h"

#include "common/ui/accessibility.h"
#include "common/ui/card_panel.h"
#include "common/ui/icon_font.h"
#include "common/ui/round_button.h"
#include "common/ui/style_kit.h"
#include "multimeter/readings.h"
#include "settings/app_colors.h"

#include <QFontDatabase>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vesk {

namespace {

const QColor labelGrey(0xB0, 0xB0, 0xB0);
const QColor panelGrey(0x2A, 0x2A, 0x2E);
const QColor outline(0x42, 0xA5, 0xF5, 0x55);
const QColor green(0x66, 0xBB, 0x6A);
const QColor red(0xEF, 0x53, 0x50);

QFont monospaced(int pixelSize) {
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::Monospace);
    f.setFamilies({QStringLiteral("Courier"), QStringLiteral("DejaVu Sans Mono")});
    f.setFixedPitch(true);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

RoundButton* arrowButton(const QString& icon, std::function<void()> pressed, QWidget* owner) {
    auto* b = new RoundButton();
    b->setDiameter(36);
    b->setFill(QColor(0x42, 0x42, 0x42));
    b->setIconName(icon);
    QObject::connect(b, &QAbstractButton::clicked, owner, std::move(pressed));
    return b;
}

} // namespace

// A label tells a screen reader of every new text (a text-changed event each time): at the
// readings' rate that buries the reader under events until it falls seconds behind. This one only
// paints; the reader hears the reading through its name, at a pace.
class ReadingText : public QWidget {
public:
    QString text() const { return text_; }
    void setText(const QString& text) {
        if (text == text_)
            return;
        const bool wider = QFontMetrics(font()).horizontalAdvance(text) !=
                           QFontMetrics(font()).horizontalAdvance(text_);
        text_ = text;
        if (wider)
            updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text_), metrics.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

MultimeterScreen::MultimeterScreen(QWidget* parent)
    : QWidget(parent), view_(new QGraphicsView(this)) {
    // The panel lives in a graphics view so that a small area shows all of it, scaled down.
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet(QStringLiteral("background: transparent;"));
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    auto* scene = new QGraphicsScene(view_);
    view_->setScene(scene);
    panel_ = buildPanel();
    // Before the proxy shows it: a screen reader may ask for the panel as soon as it shows.
    a11y::hostPanel(view_, panel_, tr("Multimeter readings"));
    // The shadow is painted once behind the panel: an effect on the panel would render it again
    // and blur it whenever a reading changes.
    panel_->setShadow({});
    backdrop_ = new CardBackdropItem(panel_);
    scene->addItem(backdrop_);
    proxy_ = scene->addWidget(panel_);
    backdrop_->setZValue(proxy_->zValue() - 1);
    setInputs({});
}

CardPanel* MultimeterScreen::buildPanel() {
    auto* panel = new CardPanel(panelGrey, outline, 12);
    panel->setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto* title = style::label(tr("Multimeter"), {24, true, Qt::white});
    column->addWidget(title);
    column->addWidget(style::rule(Qt::Horizontal, QColor(255, 255, 255, 0x33)));

    std::vector<std::pair<QWidget*, QWidget*>> readingFirst; // a reading, its buttons
    auto readingRow = [&](int index, const QString& label, QWidget* lead) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        if (lead)
            row->addWidget(lead);
        row->addWidget(style::label(label, {14, false, labelGrey}), 1);
        values_[index] = new ReadingText();
        values_[index]->setFont(monospaced(26));
        row->addWidget(values_[index]);
        a11y::markReading(values_[index], label);
        // Tab reaches the reading before its range buttons: a screen reader speaks the reading
        // there, and each new one while the focus stays.
        values_[index]->setFocusPolicy(Qt::TabFocus);
        if (lead)
            readingFirst.emplace_back(values_[index], lead);
        units_[index] = style::label({}, {14, false, labelGrey});
        units_[index]->setMinimumWidth(30);
        row->addWidget(units_[index]);
        column->addLayout(row);
    };
    auto controls = [&](int channel) {
        auto up = [this, channel] { emit rangeUp(channel); };
        auto down = [this, channel] { emit rangeDown(channel); };
        auto* w = new QWidget();
        auto* arrows = new QHBoxLayout(w);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(4);
        auto* larger = arrowButton(QStringLiteral("arrow_upward"), up, this);
        auto* smaller = arrowButton(QStringLiteral("arrow_downward"), down, this);
        larger->setAccessibleName(tr("CH%1 larger range").arg(channel));
        smaller->setAccessibleName(tr("CH%1 smaller range").arg(channel));
        arrows->addWidget(larger);
        arrows->addWidget(smaller);
        return w;
    };
    readingRow(0, tr("CH1 Voltage"), controls(1));
    readingRow(1, tr("CH2 Voltage"), controls(2));
    readingRow(2, tr("\u0394V (CH2-CH1)"), nullptr);
    readingRow(3, tr("Resistance"), nullptr);

    silence_ = style::label({}, {13, false, QColor(0xFF, 0xB7, 0x4D)});
    silence_->setAlignment(Qt::AlignCenter);
    column->addWidget(silence_);

    auto* calibrate = new QPushButton(tr("Calibrate"));
    calibrate->setIcon(QIcon(IconFont::pixmap(QStringLiteral("tune"), 18, Qt::white)));
    calibrate->setMinimumHeight(40);
    style::filledButton(calibrate, QColor(0x42, 0x42, 0x48), QColor(0x42, 0x42, 0x48), 15);
    connect(calibrate, &QPushButton::clicked, this, &MultimeterScreen::calibrate);
    column->addWidget(calibrate);
    for (auto [reading, lead] : readingFirst) {
        QWidget* before = reading;
        for (QWidget* button : lead->findChildren<QWidget*>())
            if (button->focusPolicy() & Qt::TabFocus) {
                QWidget::setTabOrder(before, button);
                before = button;
            }
    }
    return panel;
}

void MultimeterScreen::setInputs(MultimeterInputs inputs) {
    const MultimeterInputs previous = std::exchange(in_, std::move(inputs));
    const Reading readings[] = {
        formatVoltage(in_.ch1Gain, in_.ch1Voltage),
        formatVoltage(in_.ch2Gain, in_.ch2Voltage),
        formatDifference(in_.ch1Gain, in_.ch1Voltage, in_.ch2Gain, in_.ch2Voltage),
        formatResistance(in_.resistance),
    };
    const QColor colours[] = {AppColors::ch1Color(), AppColors::ch2Color(), Qt::white,
                              readings[3].overload ? red : green};
    for (int i = 0; i < 4; ++i) {
        values_[i]->setText(in_.hasReading ? readings[i].text : QString());
        units_[i]->setText(in_.hasReading ? readings[i].unit : QString());
        QPalette p = values_[i]->palette();
        p.setColor(QPalette::WindowText, colours[i]);
        values_[i]->setPalette(p);
        // A new range is heard at once, and so is the first reading of a view just shown.
        const bool rangeChanged =
            (i == 0 && in_.ch1Gain != previous.ch1Gain) ||
            (i == 1 && in_.ch2Gain != previous.ch2Gain) ||
            (i == 2 && (in_.ch1Gain != previous.ch1Gain || in_.ch2Gain != previous.ch2Gain));
        a11y::setReading(values_[i],
                         in_.hasReading ? readings[i].text + QLatin1Char(' ') + readings[i].unit
                                        : QString(),
                         rangeChanged || !heard_ ? a11y::Pace::urgent : a11y::Pace::calm);
    }
    heard_ = in_.hasReading && isVisible();
    silence_->setVisible(in_.silenceSeconds.has_value() || in_.paused);
    if (in_.paused)
        silence_->setText(in_.hasReading ? tr("Paused") : tr("Paused: press run to read"));
    else if (in_.silenceSeconds)
        silence_->setText(tr("No reading from the device for %1 s").arg(*in_.silenceSeconds));
    if (in_.silenceSeconds && !previous.silenceSeconds && !in_.paused && isVisible())
        a11y::notify(this, silence_->text());
    fitPanel();
}

QStringList MultimeterScreen::readingTexts() const {
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out << values_[i]->text() + QLatin1Char(' ') + units_[i]->text();
    return out;
}

QWidget* MultimeterScreen::panel() const {
    return panel_;
}

void MultimeterScreen::fitPanel() {
    panel_->adjustSize();
    backdrop_->follow(proxy_->pos());
    view_->setGeometry(rect());
    const QSizeF natural = panel_->size();
    const double scale = std::min(
        {1.0, (width() - 16) / natural.width(), (height() - 16) / std::max(1.0, natural.height())});
    view_->resetTransform();
    view_->scale(std::max(scale, 0.1), std::max(scale, 0.1));
    view_->setSceneRect(proxy_->boundingRect());
    view_->centerOn(proxy_);
}

void MultimeterScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 217)); // darkened chart area
}

void MultimeterScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    heard_ = false;
}

void MultimeterScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitPanel();
}

} // namespace vesk
