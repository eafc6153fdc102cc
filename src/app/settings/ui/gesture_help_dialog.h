#pragma once

#include "settings/settings_routes.h"

#include <QDialog>

class QTabWidget;

namespace vesk {

// The help and device-information dialog behind the control bar's information button: the
// gestures, the toolbar icons, and the device's serial number and firmware with the buttons for
// the settings, recalibration, the privacy policy and disconnecting. It closes on a click outside
// it (or Esc); its content is built once from its inputs.
class GestureHelpDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize preferredSize{500, 480};

    explicit GestureHelpDialog(DeviceInfoRoute inputs, QWidget* parent = nullptr);
    ~GestureHelpDialog() override;

    QTabWidget* tabs() const { return tabs_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGesturesTab();
    QWidget* buildIconGuideTab();
    QWidget* buildDeviceInfoTab();
    // Closes the dialog, then runs the action (so that only one dialog is open at a time).
    void closeThen(const std::function<void()>& action);

    DeviceInfoRoute in_;
    QTabWidget* tabs_;
};

} // namespace vesk
