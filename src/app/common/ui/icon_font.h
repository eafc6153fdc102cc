#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

namespace vesk {

// Material icons drawn from the Material Design icon font: a glyph is its ligature name
// ("play_arrow", "settings", ...) set in this font.
struct IconFont {
    static constexpr const char* family = "Material Icons";
    // The font at the given pixel size; loads the installed font file on first use.
    static QFont font(int pixelSize);
    // The icon drawn in a colour on a transparent square of the given size (for QIcon).
    static QPixmap pixmap(const QString& ligature, int pixelSize, const QColor& color);
};

} // namespace vesk
