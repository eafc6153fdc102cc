#pragma once

#include "settings/observable.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QSlider;

namespace vesk {

class ToggleSwitch;

// Every stored setting in one scrolling column: the seven colours (each opens a colour picker
// that applies as the user drags), the persistence display, the continuity beep, haptics and the
// two line widths; "Restore Defaults" and "Close" below it. Each control writes straight through
// to the settings store; the dialog shows what the store holds, whoever changed it. Its sliders
// take the mouse wheel only while they have the focus, so that the wheel scrolls the dialog.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 300;

    explicit SettingsDialog(QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // The colour picker of a swatch (for tests: the one that is open, or nullptr).
    QDialog* openPicker() const { return picker_; }

private:
    // A slider over [lowest, highest] in steps, writing through the setter.
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
        double lowest = 0, step = 1;
        std::function<double()> read;
        std::function<QString(double)> text;
    };
    struct Swatch {
        QWidget* circle = nullptr;
        std::function<QColor()> read;
    };

    QWidget* buildContent();
    QWidget* swatch(const QString& label, const QString& pickerTitle, std::function<QColor()> read,
                    std::function<void(const QColor&)> write);
    QWidget* switchRow(QLabel* label, ToggleSwitch*& toggle, std::function<void(bool)> write);
    QWidget* sliderRow(const QString& label, SliderRow& row, double lowest, double highest,
                       double step, std::function<double()> read, std::function<void(double)> write,
                       std::function<QString(double)> text);
    void showColorPicker(const QString& title, const QColor& current,
                         std::function<void(const QColor&)> setter);
    void refresh();

    Subscription subscription_;
    std::vector<Swatch> swatches_;
    SliderRow threshold_, pitch_, volume_, traceThickness_, cursorThickness_;
    ToggleSwitch* persistence_ = nullptr;
    ToggleSwitch* beep_ = nullptr;
    ToggleSwitch* haptic_ = nullptr;
    QLabel* beepLabel_ = nullptr;
    QPointer<QDialog> picker_; // goes to null by itself when the picker closes
};

} // namespace vesk
