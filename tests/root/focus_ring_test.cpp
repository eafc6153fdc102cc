// The focus ring stays on its control when the control's parents are laid out again, and shows on
// a dialog that a key opened after the mouse was used.

#include "common/ui/keyboard.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QWidget* ringOf(const QWidget& window) {
    return window.findChild<QWidget*>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly);
}

QRect inWindow(const QWidget* widget) {
    return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
}

TEST(FocusRing, FollowsItsControlWhenAParentMoves) {
    keyboard::install();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* above = new QWidget();
    above->setFixedHeight(10);
    auto* holder = new QWidget(); // the button keeps its place in here; the holder moves
    auto* inside = new QVBoxLayout(holder);
    auto* button = new QPushButton(QStringLiteral("Stop"));
    inside->addWidget(button);
    column->addWidget(above);
    column->addWidget(holder);
    column->addStretch(1);
    window.resize(300, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ringOf(window) && ringOf(window)->isVisible());
    const QPoint before = button->pos();

    above->setFixedHeight(120);
    QApplication::processEvents();
    ASSERT_EQ(button->pos(), before) << "the button did not move in its holder";
    EXPECT_TRUE(ringOf(window)->geometry().contains(inWindow(button)))
        << "the ring moved with the holder";
}

TEST(FocusRing, ShowsOnADialogAKeyOpenedAfterAClick) {
    keyboard::install();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Run"));
    column->addWidget(button);
    QDialog dialog(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(ok);
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    QObject::connect(key, &QShortcut::activated, &dialog, [&] { dialog.show(); });
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_TRUE(dialog.isVisible());
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ok->setFocus(Qt::ActiveWindowFocusReason);
    QWidget* ring = ringOf(dialog);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible()) << "the key that opened the dialog counts as keyboard use";
}

} // namespace
} // namespace vesk
