#pragma once

#include "connection/connection_screen_state.h"

#include <QAbstractButton>

namespace vesk {

// One discovered device in the connection screen's list: Wi-Fi icon, name (with a "LAST USED"
// badge for the remembered device), host and address, and a forward arrow. Tap connects; a long
// press opens the device's Wi-Fi set-up.
class DeviceEntry : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int entryHeight = 64;

    DeviceEntry(const DiscoveredDevice& device, bool lastUsed, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {360, entryHeight}; }
    const DiscoveredDevice& device() const { return device_; }
    bool isLastUsed() const { return lastUsed_; }

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DiscoveredDevice device_;
    bool lastUsed_;
};

} // namespace vesk
