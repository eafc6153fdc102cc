#include "connection/ui/device_entry.h"

#include "common/ui/icon_font.h"
#include "common/ui/long_press.h"
#include "settings/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

DeviceEntry::DeviceEntry(const DiscoveredDevice& device, bool lastUsed, QWidget* parent)
    : QAbstractButton(parent), device_(device), lastUsed_(lastUsed) {
    setFixedHeight(entryHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(device.instanceName);
    connect(new LongPress(this), &LongPress::longPressed, this, &DeviceEntry::longPressed);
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
    const QString name =
        device_.instanceName.isEmpty() ? tr("Unknown Device") : device_.instanceName;
    const QFontMetrics nameMetrics(nameFont);
    const QString shown = nameMetrics.elidedText(name, Qt::ElideRight, std::max(0, nameSpace));
    p.setFont(nameFont);
    p.setPen(text);
    const QRect nameRect(left, 10, nameMetrics.horizontalAdvance(shown), 22);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (lastUsed_) {
        const QRectF badgeRect(nameRect.right() + 8, 13, badgeWidth, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(badgeRect, 4, 4);
        p.setPen(Qt::white);
        p.setFont(badgeFont);
        p.drawText(badgeRect, Qt::AlignCenter, badge);
    }

    QFont detailFont = font();
    detailFont.setPixelSize(12);
    p.setFont(detailFont);
    p.setPen(secondary);
    const QString detail =
        device_.hostName + QStringLiteral(" (") + device_.addresses.value(0) + QLatin1Char(')');
    p.drawText(QRect(left, 34, right - left, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, right - left));
}

} // namespace vesk
