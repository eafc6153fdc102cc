#include "settings/ui/settings_dialog.h"

#include "common/number_format.h"
#include "common/ui/accessibility.h"
#include "common/ui/icon_font.h"
#include "common/ui/style_kit.h"
#include "common/ui/toggle_switch.h"
#include "settings/theme_manager.h"

#include <QAbstractButton>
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

// A small filled circle in a setting's colour with a white outline; a click, Space or Enter opens
// its picker.
class ColorSwatch final : public QAbstractButton {
public:
    static constexpr int diameter = 24;
    std::function<QColor()> color;

    ColorSwatch() {
        setFixedSize(diameter + 2, diameter + 2);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setProperty("roundFocusRing", true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(color ? color() : QColor(Qt::black));
        p.drawEllipse(QRectF(1, 1, diameter, diameter));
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
        auto* line = new QHBoxLayout();
        line->addWidget(a, 1);
        if (b)
            line->addWidget(b, 1);
        column->addLayout(line);
    };

    // The order of the rows is the dialog's own; everything else comes from the declarations.
    pair(row(t.ch1Color), row(t.ch2Color));
    rule();
    pair(row(t.mathColor), nullptr);
    rule();
    pair(row(t.triggerColor), row(t.borderColor));
    pair(row(t.gridColor), row(t.backgroundColor));
    rule();
    column->addWidget(row(t.persistenceEnabled));
    rule();
    column->addWidget(row(t.continuityBeepEnabled, &t.continuityBeepThreshold));
    column->addWidget(row(t.continuityBeepThreshold));
    column->addWidget(row(t.continuityBeepPitch));
    column->addWidget(row(t.continuityBeepVolume));
    column->addWidget(row(t.continuityHapticEnabled));
    rule();
    column->addWidget(row(t.traceThickness));
    column->addWidget(row(t.cursorThickness));
    column->addStretch(1);
    return content;
}

QWidget* SettingsDialog::row(Setting<QColor>& setting) {
    const auto& d = setting.declaration();
    const QString label = tr(d.label);
    const QString pickerTitle = d.pickerTitle ? tr(d.pickerTitle) : label;
    auto* w = new QWidget();
    auto* line = new QHBoxLayout(w);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(rowText(label));
    auto* circle = new ColorSwatch();
    circle->setAccessibleName(label);
    circle->setObjectName(QLatin1String(d.key)); // each control is named after its setting's key
    circle->color = [&setting] { return setting(); };
    connect(circle, &QAbstractButton::clicked, this, [this, pickerTitle, &setting] {
        showColorPicker(pickerTitle, setting(), [&setting](const QColor& c) { setting.set(c); });
    });
    line->addWidget(circle);
    line->addStretch(1);
    swatches_.push_back(circle);
    return w;
}

QWidget* SettingsDialog::row(Setting<bool>& setting, const Setting<double>* inLabel) {
    // A label with a number in it is written by refresh().
    auto* label = rowText(inLabel ? QString() : tr(setting.declaration().label));
    auto* w = new QWidget();
    auto* line = new QHBoxLayout(w);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(label, 1);
    auto* toggle = new ToggleSwitch(ThemeManager::instance().ch1Color());
    toggle->setAccessibleName(label->text());
    toggle->setObjectName(QLatin1String(setting.key()));
    connect(toggle, &QAbstractButton::toggled, this, [&setting](bool on) { setting.set(on); });
    line->addWidget(toggle);
    switches_.push_back({toggle, label, &setting, inLabel});
    return w;
}

QWidget* SettingsDialog::row(Setting<double>& setting) {
    const auto& d = setting.declaration();
    const SliderSteps steps = d.slider;
    auto* w = new QWidget();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout();
    line->addWidget(rowText(tr(d.label)), 1);
    SliderRow row{nullptr, style::label({}, {13, true, textColor}), &setting};
    line->addWidget(row.value);
    column->addLayout(line);
    row.slider = new SettingSlider();
    row.slider->setAccessibleName(tr(d.label));
    row.slider->setObjectName(QLatin1String(d.key));
    row.slider->setRange(
        0, static_cast<int>(std::lround((steps.highest - steps.lowest) / steps.step)));
    QPalette p = row.slider->palette();
    p.setColor(QPalette::Highlight, ThemeManager::instance().ch1Color());
    row.slider->setPalette(p);
    connect(row.slider, &QSlider::valueChanged, this,
            [&setting, steps](int position) { setting.set(steps.lowest + position * steps.step); });
    // Read as the row shows it (85 for "85 %"), not as the slider's steps.
    a11y::readInUnits(row.slider,
                      {.value = [&setting, steps] { return setting() * steps.shownScale; },
                       .minimum = steps.lowest * steps.shownScale,
                       .maximum = steps.highest * steps.shownScale,
                       .step = steps.step * steps.shownScale,
                       .text = [value = row.value] { return value->text(); },
                       .set =
                           [slider = row.slider, steps](double shown) {
                               slider->setValue(static_cast<int>(std::lround(
                                   (shown / steps.shownScale - steps.lowest) / steps.step)));
                           }});
    column->addWidget(row.slider);
    sliders_.push_back(row);
    return w;
}

void SettingsDialog::refresh() {
    for (QWidget* swatch : swatches_)
        swatch->update();
    for (const SwitchRow& row : switches_) {
        {
            const QSignalBlocker quiet(row.toggle);
            row.toggle->setChecked((*row.setting)());
            row.toggle->update();
        }
        if (row.inLabel) {
            row.label->setText(tr(row.setting->declaration().label)
                                   .arg(formatFixed((*row.inLabel)(),
                                                    row.inLabel->declaration().slider.decimals)));
            row.toggle->setAccessibleName(row.label->text()); // read with its row's text
        }
    }
    // A stored value outside a slider's range is shown as it is in the text; the slider stops at
    // its nearer end.
    for (const SliderRow& row : sliders_) {
        const SliderSteps& steps = row.setting->declaration().slider;
        const double value = (*row.setting)();
        row.value->setText(formatFixed(value * steps.shownScale, steps.decimals) +
                           QString::fromUtf8(steps.unit));
        const QSignalBlocker quiet(row.slider);
        row.slider->setValue(static_cast<int>(std::lround((value - steps.lowest) / steps.step)));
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
