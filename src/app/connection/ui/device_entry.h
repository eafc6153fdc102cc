#pragma once

#include "connection/connection_screen_state.h"

#include <QAbstractButton>

namespace vesk {

// One discovered device in the connection screen's list: Wi-Fi icon, name (with a "LAST USED"
// badge for the remembered device), host and address, and a forward arrow. Tap connects; a long
// press opens the device's Wi-Fi set-up. Names and hosts are shown without control and
// bidirectional formatting characters, and the address is always shown whole.
class DeviceEntry : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int entryHeight = 64;

    DeviceEntry(const DiscoveredDevice& device, bool lastUsed, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {360, entryHeight}; }
    const DiscoveredDevice& device() const { return device_; }
    QString address() const { return device_.addresses.value(0); }
    bool isLastUsed() const { return lastUsed_; }
    // Shows another report of the device (or the same one); repaints only when it changed.
    void setDevice(const DiscoveredDevice& device, bool lastUsed);
    // The name as drawn (before any ellipsis).
    QString shownName() const { return name_; }

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takeTexts();

    DiscoveredDevice device_;
    bool lastUsed_;
    QString name_;
    QString host_;
};

} // namespace vesk
