#pragma once

#include "settings/observable.h"
#include "settings/setting.h"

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
    // Each row is built from its setting's declaration and shows what the store holds.
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
        const Setting<double>* setting = nullptr;
    };
    struct SwitchRow {
        ToggleSwitch* toggle = nullptr;
        QLabel* label = nullptr;
        const Setting<bool>* setting = nullptr;
        const Setting<double>* inLabel = nullptr; // the number the label's %1 shows, if any
    };

    QWidget* buildContent();
    // A colour swatch, a switch or a slider, after the setting's kind.
    QWidget* row(Setting<QColor>& setting);
    QWidget* row(Setting<bool>& setting, const Setting<double>* inLabel = nullptr);
    QWidget* row(Setting<double>& setting);
    void showColorPicker(const QString& title, const QColor& current,
                         std::function<void(const QColor&)> setter);
    void refresh();

    Subscription subscription_;
    std::vector<QWidget*> swatches_;
    std::vector<SwitchRow> switches_;
    std::vector<SliderRow> sliders_;
    QPointer<QDialog> picker_; // goes to null by itself when the picker closes
};

} // namespace vesk
