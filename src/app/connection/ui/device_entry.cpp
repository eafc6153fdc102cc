#include "connection/ui/device_entry.h"

#include "common/ui/icon_font.h"
#include "common/ui/long_press.h"
#include "connection/device_text.h"
#include "settings/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

DeviceEntry::DeviceEntry(const DiscoveredDevice& device, bool lastUsed, QWidget* parent)
    : QAbstractButton(parent), device_(device), lastUsed_(lastUsed) {
    setFixedHeight(entryHeight);
    setCursor(Qt::PointingHandCursor);
    takeTexts();
    setToolTip(tr("Hold or press %1 for Wi-Fi set-up").arg(LongPress::keyName()));
    connect(new LongPress(this, tr("Wi-Fi set-up")), &LongPress::longPressed, this,
            &DeviceEntry::longPressed);
}

void DeviceEntry::setDevice(const DiscoveredDevice& device, bool lastUsed) {
    if (lastUsed == lastUsed_ && device.instanceName == device_.instanceName &&
        device.hostName == device_.hostName && device.addresses == device_.addresses &&
        device.port == device_.port)
        return;
    device_ = device;
    lastUsed_ = lastUsed;
    takeTexts();
    update();
}

void DeviceEntry::takeTexts() {
    name_ = shownText(device_.instanceName).trimmed();
    if (name_.isEmpty())
        name_ = tr("Unknown Device");
    host_ = shownText(device_.hostName);
    setAccessibleName(name_);
    // What the entry shows below the name; a screen reader says it after the name.
    setAccessibleDescription(host_ + QStringLiteral(" (") + shownText(address()) +
                             QLatin1Char(')'));
}

void DeviceEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::ch1Color();
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fill = lastUsed_ ? accent : QColor(Qt::white);
    fill.setAlphaF(lastUsed_ ? 0.22f : (isDown() ? 0.2f : 0.12f));
    p.setBrush(fill);
    p.setPen(lastUsed_ ? QPen(accent, 1.5) : Qt::NoPen);
    p.drawRoundedRect(box, 8, 8);
    if (!isEnabled())
        p.setOpacity(0.5);

    const QColor text(0xFF, 0xFF, 0xFF);
    const QColor secondary(0xFF, 0xFF, 0xFF, 0xB3);
    p.setPen(lastUsed_ ? accent : text);
    p.setFont(IconFont::font(24));
    p.drawText(QRect(12, 0, 28, height()), Qt::AlignCenter, QStringLiteral("wifi"));
    p.setPen(secondary);
    p.setFont(IconFont::font(18));
    p.drawText(QRect(width() - 36, 0, 24, height()), Qt::AlignCenter,
               QStringLiteral("arrow_forward_ios"));

    const int left = 52;
    const int right = width() - 44;
    QFont nameFont = font();
    nameFont.setPixelSize(15);
    nameFont.setBold(true);
    QFont badgeFont = font();
    badgeFont.setPixelSize(10);
    badgeFont.setBold(true);
    const QString badge = tr("LAST USED");
    const int badgeWidth = lastUsed_ ? QFontMetrics(badgeFont).horizontalAdvance(badge) + 12 : 0;
    const int nameSpace = right - left - (lastUsed_ ? badgeWidth + 8 : 0);
    const QFontMetrics nameMetrics(nameFont);
    const QString shown = nameMetrics.elidedText(name_, Qt::ElideRight, std::max(0, nameSpace));
    p.setFont(nameFont);
    p.setPen(text);
    // Each text is laid out on its own and clipped to its row: whatever a name holds, it cannot
    // reorder or cover the badge, the host or the address.
    const QRect nameRect(left, 10, nameMetrics.horizontalAdvance(shown), 22);
    p.save();
    p.setClipRect(QRect(left, 8, nameSpace, 26));
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.restore();
    if (lastUsed_) {
        const QRectF badgeRect(nameRect.right() + 8, 13, badgeWidth, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(badgeRect, 4, 4);
        p.setPen(Qt::white);
        p.setFont(badgeFont);
        p.drawText(badgeRect, Qt::AlignCenter, badge);
    }

    // The address is never cut: it is what tells two devices of the same name apart. The host name
    // before it takes what room is left.
    QFont detailFont = font();
    detailFont.setPixelSize(12);
    const QFontMetrics detailMetrics(detailFont);
    p.setFont(detailFont);
    p.setPen(secondary);
    const QString address = QStringLiteral(" (") + shownText(this->address()) + QLatin1Char(')');
    const int addressWidth = std::min(right - left, detailMetrics.horizontalAdvance(address));
    const QString host =
        detailMetrics.elidedText(host_, Qt::ElideRight, std::max(0, right - left - addressWidth));
    const int hostWidth = detailMetrics.horizontalAdvance(host);
    p.save();
    p.setClipRect(QRect(left, 34, right - left, 18));
    p.drawText(QRect(left, 34, hostWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, host);
    p.drawText(QRect(left + hostWidth, 34, addressWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               address);
    p.restore();
}

} // namespace vesk
