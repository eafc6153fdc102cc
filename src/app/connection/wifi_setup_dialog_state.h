#pragma once

#include "connection/wifi_page.h"
#include "device/wifi_portal.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vesk {

class Presenter;

// The Wi-Fi set-up dialog's state: loads the device's page, recognises its kind, and submits the
// credentials or the reset exactly as the page's own form or link would.
class WifiSetupDialogState : public QObject {
    Q_OBJECT
public:
    enum class View { loading, error, setup, connected, notConnected };

    WifiSetupDialogState(QString address, Presenter& presenter, QObject* parent = nullptr);

    QCoro::Task<> fetchDeviceWifiStatus(); // run when the dialog opens
    QCoro::Task<> submitWifiSetup();       // "Save and Reboot"
    QCoro::Task<> submitReset();           // "Forget Wi-Fi & Reset"
    void loadMockCase(int which);
    // The dialog went away: running requests finish without touching anything.
    void close();

    View view() const;
    const QString& address() const { return address_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool isSubmitting() const { return isSubmitting_; }
    const WifiPageInfo& page() const { return page_; }

    QString ssidText;
    QString passwordText;

signals:
    void changed();
    // The dialog should close (after a successful submit or reset).
    void finished();

private:
    // Waits for a submit or reset request and tells its outcome.
    QCoro::Task<> submit(QCoro::Task<DeviceResult<Done>> request, QString successNotice,
                         QString failureText);

    QString address_;
    WifiPortal portal_;
    Presenter& presenter_;
    bool open_ = true;
    bool isLoading_ = true;
    std::optional<QString> errorMessage_;
    bool isSubmitting_ = false;
    WifiPageInfo page_;
};

} // namespace vesk
