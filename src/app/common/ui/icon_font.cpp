#include "common/ui/icon_font.h"

#include "common/debug_log.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStringList>

namespace vesk {

namespace {
bool loadOnce() {
    static const bool loaded = [] {
        if (QFontDatabase::families().contains(QLatin1String(IconFont::family)))
            return true;
        const char* candidates[] = {
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
            "/usr/share/fonts/opentype/material-design-icons-iconfont/MaterialIcons-Regular.otf",
        };
        for (const char* path : candidates)
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0)
                return true;
        debugLog(QStringLiteral("IconFont: the Material icon font is not installed"));
        return false;
    }();
    return loaded;
}
} // namespace

QFont IconFont::font(int pixelSize) {
    loadOnce();
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging); // a missing glyph must not fall back to letters
    return f;
}

QPixmap IconFont::pixmap(const QString& ligature, int pixelSize, const QColor& color) {
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(font(pixelSize));
    p.setPen(color);
    p.drawText(pixmap.rect(), Qt::AlignCenter, ligature);
    return pixmap;
}

} // namespace vesk
