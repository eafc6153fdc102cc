#include "common/ui/style_kit.h"

#include "common/ui/accessibility.h"
#include "common/ui/icon_font.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>

namespace vesk::style {

namespace {

QString css(const QColor& c) {
    return c.name(QColor::HexArgb);
}

} // namespace

void fillGround(QWidget* widget, const QColor& ground) {
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ground);
    widget->setPalette(p);
}

void applyText(QWidget* widget, const Text& text) {
    QFont f = widget->font();
    f.setPixelSize(text.pixelSize);
    f.setBold(text.bold);
    widget->setFont(f);
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, text.color);
    p.setColor(QPalette::ButtonText, text.color);
    p.setColor(QPalette::Text, text.color);
    widget->setPalette(p);
}

QLabel* label(const QString& text, const Text& style) {
    auto* l = new QLabel(text);
    applyText(l, style);
    return l;
}

QLabel* iconLabel(const QString& ligature, int size, const QColor& color) {
    auto* l = new QLabel(ligature);
    l->setFont(IconFont::font(size));
    // Read as a picture, not by its ligature ("radar"); whoever means it to say something names it.
    a11y::markPicture(l);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QColor destructiveColor() {
    return {0xE5, 0x39, 0x35};
}

void filledButton(QAbstractButton* button, const QColor& fill, const QColor& disabledFill,
                  int fontPx, const QColor& text) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                       " font-size: %3px; font-weight: bold; }"
                       "QPushButton:disabled { background: %4; }")
            .arg(css(fill), css(text))
            .arg(fontPx)
            .arg(css(disabledFill)));
}

void outlinedButton(QAbstractButton* button, const QColor& color, int fontPx) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1;"
                                         " border: 1.5px solid %1; border-radius: 6px;"
                                         " padding: 6px 14px; font-size: %2px;"
                                         " font-weight: bold; }"
                                         "QPushButton:hover { background: #14FFFFFF; }")
                              .arg(css(color))
                              .arg(fontPx));
}

void textButton(QAbstractButton* button, const QColor& color, int fontPx, const QColor& hover) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton, QToolButton { color: %1;"
                                         " background: transparent; border: none;"
                                         " font-size: %2px; font-weight: bold; padding: 8px 12px; }"
                                         "QPushButton:hover, QToolButton:hover { background: %3;"
                                         " border-radius: 4px; }")
                              .arg(css(color))
                              .arg(fontPx)
                              .arg(css(hover)));
}

void toggleBox(QAbstractButton* button, const QColor& accent, Corners corners, int fontPx) {
    QColor fill = accent;
    fill.setAlphaF(0.5f);
    const int r = 6;
    const int left = corners == Corners::left || corners == Corners::all ? r : 0;
    const int right = corners == Corners::right || corners == Corners::all ? r : 0;
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: transparent; color: #B3FFFFFF;"
            " border: 1px solid #4DFFFFFF; padding: 4px 12px; font-size: %1px;"
            " border-top-left-radius: %2px; border-bottom-left-radius: %2px;"
            " border-top-right-radius: %3px; border-bottom-right-radius: %3px; }"
            "QPushButton:checked { background: %4; color: white; border: 1px solid %5; }")
            .arg(fontPx)
            .arg(left)
            .arg(right)
            .arg(css(fill), css(accent)));
}

void stepButton(QAbstractButton* button, const QString& ligature) {
    button->setText(ligature);
    button->setFont(IconFont::font(18));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(28, 28);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent;"
                                         " border: 1px solid #4DFFFFFF; border-radius: 4px; }"
                                         "QToolButton:pressed { background: #33FFFFFF; }"));
}

void greyButton(QAbstractButton* button) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #EEEEEE; color: #212121;"
                                         " border: none; border-radius: 6px; padding: 8px;"
                                         " font-size: 13px; }"
                                         "QPushButton:hover { background: #E0E0E0; }"));
}

void iconButton(QAbstractButton* button, const QColor& color) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 6px; }"
                                         "QToolButton:hover { background: #22FFFFFF;"
                                         " border-radius: 20px; }")
                              .arg(css(color)));
}

void field(QLineEdit* edit, const FieldColors& colors, int fontPx) {
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2;"
                                       " border: 1px solid %3; border-radius: 6px;"
                                       " padding: 0 10px; font-size: %4px; }"
                                       "QLineEdit:focus { border: 2px solid %5; }")
                            .arg(css(colors.background), css(colors.text), css(colors.border))
                            .arg(fontPx)
                            .arg(css(colors.focus)));
}

TitleBar titleBar(std::function<void()> onBack) {
    auto* bar = new QWidget();
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto* back =
        titleAction(QStringLiteral("arrow_back"), QCoreApplication::translate("StyleKit", "Back"));
    QObject::connect(back, &QToolButton::clicked, bar, [onBack = std::move(onBack)] { onBack(); });
    row->addWidget(back);
    row->addSpacing(8);
    return {bar, row};
}

QToolButton* titleAction(const QString& ligature, const QString& tip, const QColor& color) {
    auto* b = new QToolButton();
    b->setToolTip(tip);
    b->setAccessibleName(tip); // the icon alone says nothing to a screen reader
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(40, 40);
    b->setProperty("ligature", ligature);
    paintTitleAction(b, color);
    return b;
}

void paintTitleAction(QToolButton* action, const QColor& color) {
    action->setIcon(QIcon(IconFont::pixmap(action->property("ligature").toString(), 24, color)));
}

QFrame* rule(Qt::Orientation orientation, const QColor& color) {
    auto* f = new QFrame();
    f->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    f->setFrameShadow(QFrame::Plain);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, color);
    f->setPalette(p);
    if (orientation == Qt::Vertical)
        f->setFixedWidth(1);
    else
        f->setFixedHeight(1);
    return f;
}

void transparentScrollArea(QScrollArea* area, Qt::Orientation bar) {
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    // Tab goes to the controls inside, and the area scrolls to show the one focused.
    area->setFocusPolicy(Qt::NoFocus);
    const QString vertical = QStringLiteral(
        "QScrollBar:vertical { background: #14FFFFFF; width: 6px; border-radius: 3px; }"
        "QScrollBar::handle:vertical { background: #66FFFFFF; border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
    // A row that scrolls sideways shows that it does (the Fourier harmonics past the window's
    // edge).
    const QString horizontal = QStringLiteral(
        "QScrollBar:horizontal { background: #14FFFFFF; height: 6px; border-radius: 3px; }"
        "QScrollBar::handle:horizontal { background: #66FFFFFF; border-radius: 3px;"
        " min-width: 24px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }");
    area->setStyleSheet(
        QStringLiteral(
            "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }") +
        (bar == Qt::Vertical ? vertical : horizontal));
}

void darkMenu(QMenu* menu, const QColor& text, const QColor& ground, int itemHeight) {
    QString sheet = QStringLiteral("QMenu { background: %1; color: %2; }"
                                   "QMenu::item:selected { background: #444; }")
                        .arg(ground.name(), text.name());
    if (itemHeight > 0)
        sheet +=
            QStringLiteral("QMenu::item { height: %1px; padding: 0 16px 0 8px; }").arg(itemHeight);
    menu->setStyleSheet(sheet);
}

} // namespace vesk::style
