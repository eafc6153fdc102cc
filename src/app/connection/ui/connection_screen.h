#pragma once

#include "device/device.h"
#include "shell/ui/screen.h"

#include <QPointer>

class QGraphicsProxyWidget;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

#include <vector>

namespace vesk {

class BusyIndicator;
class ClampedLabel;
class DeviceEntry;
class ConnectionScreenState;

// The program's home: discovered devices (the remembered one first), the manual address, and the
// demo device. One centred panel at most 900 wide, scaled down as a whole in a smaller window.
class ConnectionScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int panelWidth = 900;

    // The connection test asks the device that `devices` gives for the chosen address.
    explicit ConnectionScreen(const ScreenContext& context, DeviceFactory devices = networkDevice,
                              QWidget* parent = nullptr);
    ~ConnectionScreen() override;

    void dispose() override;
    ConnectionScreenState& state() const { return *state_; }
    // Puts an address into the field, as if typed.
    void setAddress(const QString& address);
    // The panel with everything the screen shows (it lives in the scaling view, not as a child).
    QWidget* panel() const { return panel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPanel();
    void rebuild();
    // Brings the entries in line with the state's list; true when the list area changed its size.
    bool refreshList();
    void openWifiSetup(const QString& address);
    void fitPanel();
    void connectTyped();

    ConnectionScreenState* state_;
    QGraphicsView* view_ = nullptr;
    QGraphicsProxyWidget* proxy_ = nullptr;
    QWidget* panel_ = nullptr;
    QLabel* scanning_ = nullptr;
    QScrollArea* listArea_ = nullptr;
    QWidget* listContent_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    std::vector<DeviceEntry*> entries_; // in the order shown
    QLabel* moreDevices_ = nullptr;
    QLineEdit* address_ = nullptr;
    ClampedLabel* error_ = nullptr;
    QPushButton* connect_ = nullptr;
    BusyIndicator* connectSpinner_ = nullptr;
    QPushButton* demo_ = nullptr;
    int listHeight_ = -2; // of the list area as last laid out; -1 hidden, -2 never laid out
};

} // namespace vesk
