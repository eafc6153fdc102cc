#pragma once

// The program's small style kit: how text, buttons, fields, dividers and scroll areas look, in
// one place. Labels are styled with font and palette (never a style sheet), so that a label looks
// the same wherever it sits; the few looks a palette cannot give (rounded fills, outlines) are
// style sheets built here. The focus ring is in keyboard.h.

#include <QColor>
#include <QString>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QToolButton;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QWidget;

namespace vesk::style {

struct Text {
    int pixelSize = 14;
    bool bold = false;
    QColor color = Qt::white;
};

// Font size, weight and text colour of any widget (labels, tool buttons).
void applyText(QWidget* widget, const Text& text);

// The widget paints its whole ground in that colour (a screen's, the window's).
void fillGround(QWidget* widget, const QColor& ground);
QLabel* label(const QString& text, const Text& style);
// A Material icon (a ligature of the icon font) in a colour.
QLabel* iconLabel(const QString& ligature, int size, const QColor& color);

// The fill of a button whose action destroys something the user cannot get back.
QColor destructiveColor();
// A rounded button filled with a colour; a paler fill when disabled.
void filledButton(QAbstractButton* button, const QColor& fill, const QColor& disabledFill,
                  int fontPx = 15, const QColor& text = Qt::white);
// A rounded button with a coloured outline and text on a transparent ground.
void outlinedButton(QAbstractButton* button, const QColor& color, int fontPx = 15);
// Bold coloured text without a frame; a faint ground under the pointer.
void textButton(QAbstractButton* button, const QColor& color, int fontPx = 14,
                const QColor& hover = QColor(0, 0, 0, 0x14));
// A checkable button of a toggle group or the generator's ARB box: a faint outline and dim text,
// or, when checked, an accent outline, an accent fill at 50 % and white text. The radii round
// the outer corners of a group (left end, right end, both for a lone box).
enum class Corners { left, none, right, all };
void toggleBox(QAbstractButton* button, const QColor& accent, Corners corners, int fontPx = 13);
// A small bordered button showing a Material icon (the generator's step buttons).
void stepButton(QAbstractButton* button, const QString& ligature);
// A quiet grey button (the Wi-Fi dialog's sample pages).
void greyButton(QAbstractButton* button);
// A round icon button (Rescan): coloured icon, a faint circle under the pointer.
void iconButton(QAbstractButton* button, const QColor& color);

struct FieldColors {
    QColor background, text, border, focus;
};
void field(QLineEdit* edit, const FieldColors& colors, int fontPx);

// A screen's title bar: 56 pixels high, a back arrow at the left that calls onBack; the caller
// adds the title and the actions to its row.
struct TitleBar {
    QWidget* widget;
    QHBoxLayout* row;
};
TitleBar titleBar(std::function<void()> onBack);
// A title-bar action: a 24-pixel Material icon on a 40-pixel flat button, with a tooltip.
QToolButton* titleAction(const QString& ligature, const QString& tip,
                         const QColor& color = Qt::white);
// Repaints such an action's icon (its ligature kept from titleAction) in another colour.
void paintTitleAction(QToolButton* action, const QColor& color);

// A one-pixel horizontal or vertical rule.
QFrame* rule(Qt::Orientation orientation, const QColor& color);
// A scroll area that shows its content on the window's ground, with a thin scroll bar.
void transparentScrollArea(QScrollArea* area, Qt::Orientation bar);

// A dark pop-up menu whose items are written in a colour (items of a given height when not 0).
void darkMenu(QMenu* menu, const QColor& text, const QColor& ground = QColor(0x22, 0x22, 0x22),
              int itemHeight = 0);

} // namespace vesk::style
