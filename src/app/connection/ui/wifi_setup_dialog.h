#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vesk {

class BusyIndicator;
class Presenter;
class WifiSetupDialogState;

// The device's Wi-Fi set-up in a white rounded panel 340 wide: loading, error with the three
// sample pages, the set-up form, and the connected / not-connected status views.
class WifiSetupDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;

    // Notices go to the given presenter (the window's), so they stay after the dialog closes.
    WifiSetupDialog(const QString& address, Presenter& presenter, QWidget* parent = nullptr);
    ~WifiSetupDialog() override;

    WifiSetupDialogState& state() const { return *state_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildLoading();
    QWidget* buildError();
    QWidget* buildSetup();
    QWidget* buildStatus(bool connected);
    QPushButton* resetButton(BusyIndicator** spinner);
    void rebuild();

    WifiSetupDialogState* state_;
    QWidget* card_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLineEdit* ssid_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* save_ = nullptr;
    BusyIndicator* saveSpinner_ = nullptr;
    QLabel* connectedNetwork_ = nullptr;
    QLabel* connectedIp_ = nullptr;
    QLabel* waitingNetwork_ = nullptr;
    QPushButton* resetConnected_ = nullptr;
    QPushButton* resetWaiting_ = nullptr;
    BusyIndicator* resetConnectedSpinner_ = nullptr;
    BusyIndicator* resetWaitingSpinner_ = nullptr;
    bool started_ = false;
};

} // namespace vesk
