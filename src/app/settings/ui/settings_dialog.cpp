#include "settings/ui/settings_dialog.h"

#include "common/number_format.h"
#include "common/ui/icon_font.h"
#include "common/ui/style_kit.h"
#include "common/ui/toggle_switch.h"
#include "settings/theme_manager.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace vesk {

namespace {

const QColor textColor(Qt::white);
const QColor rowLabel(255, 255, 255, 0xCC);

// A small filled circle in a setting's colour with a white outline; a click opens its picker.
class ColorSwatch final : public QWidget {
public:
    static constexpr int diameter = 24;
    std::function<QColor()> color;
    std::function<void()> clicked;

    ColorSwatch() {
        setFixedSize(diameter + 2, diameter + 2);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(color ? color() : QColor(Qt::black));
        p.drawEllipse(QRectF(1, 1, diameter, diameter));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()) && clicked)
            clicked();
    }
};

// A slider that takes the mouse wheel only while it has the focus: a wheel turned over it while
// the user scrolls through the dialog scrolls the dialog on, instead of changing the setting that
// happens to pass under the pointer.
class SettingSlider final : public QSlider {
public:
    SettingSlider() : QSlider(Qt::Horizontal) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus())
            QSlider::wheelEvent(event);
        else
            event->ignore();
    }
};

QLabel* rowText(const QString& text) {
    return style::label(text, {13, false, rowLabel});
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Settings"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(style::label(tr("Settings"), {18, true, textColor}));
    auto* scroll = new QScrollArea();
    style::transparentScrollArea(scroll, Qt::Vertical);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildContent());
    scroll->setFixedWidth(contentWidth + 24);
    outer->addWidget(scroll, 1);
    // Restore Defaults sits beside Close, below the scrolling rows, so that it is always in view.
    auto& t = ThemeManager::instance();
    auto* buttons = new QHBoxLayout();
    auto* restore = new QPushButton(tr("Restore Defaults"));
    restore->setIcon(
        QIcon(IconFont::pixmap(QStringLiteral("settings_backup_restore"), 18, t.ch1Color())));
    style::outlinedButton(restore, t.ch1Color(), 14);
    restore->setMinimumHeight(36);
    connect(restore, &QPushButton::clicked, this, [&t] { t.resetToDefaults(); });
    buttons->addWidget(restore);
    buttons->addStretch(1);
    auto* close = new QPushButton(tr("Close"));
    style::textButton(close, t.ch1Color());
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    subscription_ = t.subscribeToAll([this] { refresh(); });
    connect(this, &QDialog::finished, this, [this] { subscription_.reset(); });
    refresh();
    // Tall enough for most rows; never taller than the window it covers.
    const int available = parent ? parent->window()->height() - 40 : 640;
    resize(contentWidth + 48, std::max(240, std::min(640, available)));
}

SettingsDialog::~SettingsDialog() = default;

QWidget* SettingsDialog::buildContent() {
    auto& t = ThemeManager::instance();
    auto* content = new QWidget();
    content->setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto rule = [&] {
        column->addWidget(style::rule(Qt::Horizontal, QColor(255, 255, 255, 0x33)));
    };
    auto pair = [&](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout();
        row->addWidget(a, 1);
        if (b)
            row->addWidget(b, 1);
        column->addLayout(row);
    };

    pair(swatch(
             tr("CH1 Color"), tr("CH1 Color"), [&t] { return t.ch1Color(); },
             [&t](const QColor& c) { t.setCh1Color(c); }),
         swatch(
             tr("CH2 Color"), tr("CH2 Color"), [&t] { return t.ch2Color(); },
             [&t](const QColor& c) { t.setCh2Color(c); }));
    rule();
    pair(swatch(
             tr("Math Trace Color"), tr("Math Trace Color"), [&t] { return t.mathColor(); },
             [&t](const QColor& c) { t.setMathColor(c); }),
         nullptr);
    rule();
    pair(swatch(
             tr("Trigger"), tr("Trigger Color"), [&t] { return t.triggerColor(); },
             [&t](const QColor& c) { t.setTriggerColor(c); }),
         swatch(
             tr("Border"), tr("Border Color"), [&t] { return t.borderColor(); },
             [&t](const QColor& c) { t.setBorderColor(c); }));
    pair(swatch(
             tr("Grid"), tr("Grid Color"), [&t] { return t.gridColor(); },
             [&t](const QColor& c) { t.setGridColor(c); }),
         swatch(
             tr("Background"), tr("Background Color"), [&t] { return t.backgroundColor(); },
             [&t](const QColor& c) { t.setBackgroundColor(c); }));
    rule();
    column->addWidget(switchRow(rowText(tr("Digital Phosphor")), persistence_,
                                [&t](bool on) { t.setPersistenceEnabled(on); }));
    rule();
    beepLabel_ = rowText({});
    column->addWidget(
        switchRow(beepLabel_, beep_, [&t](bool on) { t.setContinuityBeepEnabled(on); }));
    const QString ohm = QStringLiteral(" \u03A9");
    column->addWidget(sliderRow(
        tr("Beep Threshold"), threshold_, 0.5, 50, 0.5,
        [&t] { return t.continuityBeepThreshold(); },
        [&t](double v) { t.setContinuityBeepThreshold(v); },
        [ohm](double v) { return formatFixed(v, 1) + ohm; }));
    column->addWidget(sliderRow(
        tr("Beep Pitch"), pitch_, 500, 4500, 100, [&t] { return t.continuityBeepPitch(); },
        [&t](double v) { t.setContinuityBeepPitch(v); },
        [](double v) { return formatFixed(v, 0) + QStringLiteral(" Hz"); }));
    column->addWidget(sliderRow(
        tr("Beep Volume"), volume_, 0, 1, 0.05, [&t] { return t.continuityBeepVolume(); },
        [&t](double v) { t.setContinuityBeepVolume(v); },
        [](double v) { return formatFixed(v * 100, 0) + QStringLiteral("%"); }));
    column->addWidget(switchRow(rowText(tr("Haptic Feedback")), haptic_,
                                [&t](bool on) { t.setContinuityHapticEnabled(on); }));
    rule();
    column->addWidget(sliderRow(
        tr("Trace Thickness"), traceThickness_, 1, 5, 0.5, [&t] { return t.traceThickness(); },
        [&t](double v) { t.setTraceThickness(v); }, [](double v) { return formatFixed(v, 1); }));
    column->addWidget(sliderRow(
        tr("Cursor Thickness"), cursorThickness_, 0.5, 5, 0.5, [&t] { return t.cursorThickness(); },
        [&t](double v) { t.setCursorThickness(v); }, [](double v) { return formatFixed(v, 1); }));
    column->addStretch(1);
    return content;
}

QWidget* SettingsDialog::swatch(const QString& label, const QString& pickerTitle,
                                std::function<QColor()> read,
                                std::function<void(const QColor&)> write) {
    auto* w = new QWidget();
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(rowText(label));
    auto* circle = new ColorSwatch();
    circle->setAccessibleName(label);
    circle->color = read;
    circle->clicked = [this, pickerTitle, read, write] {
        showColorPicker(pickerTitle, read(), write);
    };
    row->addWidget(circle);
    row->addStretch(1);
    swatches_.push_back({circle, read});
    return w;
}

QWidget* SettingsDialog::switchRow(QLabel* label, ToggleSwitch*& toggle,
                                   std::function<void(bool)> write) {
    auto* w = new QWidget();
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label, 1);
    toggle = new ToggleSwitch(ThemeManager::instance().ch1Color());
    toggle->setAccessibleName(label->text());
    connect(toggle, &QAbstractButton::toggled, this, [write](bool on) { write(on); });
    row->addWidget(toggle);
    return w;
}

QWidget* SettingsDialog::sliderRow(const QString& label, SliderRow& row, double lowest,
                                   double highest, double step, std::function<double()> read,
                                   std::function<void(double)> write,
                                   std::function<QString(double)> text) {
    auto* w = new QWidget();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout();
    line->addWidget(rowText(label), 1);
    row.value = style::label({}, {13, true, textColor});
    line->addWidget(row.value);
    column->addLayout(line);
    row.slider = new SettingSlider();
    row.slider->setAccessibleName(label);
    row.slider->setRange(0, static_cast<int>(std::lround((highest - lowest) / step)));
    QPalette p = row.slider->palette();
    p.setColor(QPalette::Highlight, ThemeManager::instance().ch1Color());
    row.slider->setPalette(p);
    row.lowest = lowest;
    row.step = step;
    row.read = std::move(read);
    row.text = std::move(text);
    connect(row.slider, &QSlider::valueChanged, this,
            [write, lowest, step](int position) { write(lowest + position * step); });
    column->addWidget(row.slider);
    return w;
}

void SettingsDialog::refresh() {
    auto& t = ThemeManager::instance();
    for (const Swatch& s : swatches_)
        s.circle->update();
    auto setChecked = [](ToggleSwitch* toggle, bool on) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
        toggle->update();
    };
    setChecked(persistence_, t.isPersistenceEnabled());
    setChecked(beep_, t.isContinuityBeepEnabled());
    setChecked(haptic_, t.isContinuityHapticEnabled());
    beepLabel_->setText(
        tr("Continuity Beep (< %1 \u03A9)").arg(formatFixed(t.continuityBeepThreshold(), 1)));
    beep_->setAccessibleName(beepLabel_->text()); // the switch is read with its row's text
    // A stored value outside a slider's range is shown as it is in the text; the slider stops at
    // its nearer end.
    for (SliderRow* row : {&threshold_, &pitch_, &volume_, &traceThickness_, &cursorThickness_}) {
        const double value = row->read();
        row->value->setText(row->text(value));
        const QSignalBlocker quiet(row->slider);
        row->slider->setValue(static_cast<int>(std::lround((value - row->lowest) / row->step)));
    }
}

void SettingsDialog::showColorPicker(const QString& title, const QColor& current,
                                     std::function<void(const QColor&)> setter) {
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* picker = new QColorDialog(current);
    picker->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel |
                       QColorDialog::DontUseNativeDialog);
    picker->setWindowFlags(Qt::Widget);
    // Every change is applied and stored at once, while the user drags.
    connect(picker, &QColorDialog::currentColorChanged, dialog,
            [setter](const QColor& color) { setter(color); });
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(picker);
    layout->addWidget(scroll, 1);
    auto* done = new QPushButton(tr("Done"));
    style::textButton(done, ThemeManager::instance().ch1Color());
    connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignRight);
    picker_ = dialog;
    // The picker's natural size, but never larger than the program's window.
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize room = main ? main->size() - QSize(16, 16) : QSize(800, 600);
    dialog->resize(
        dialog->sizeHint().expandedTo(picker->sizeHint() + QSize(40, 80)).boundedTo(room));
    dialog->open();
}

} // namespace vesk
