#include "window_icon.h"

#include <QApplication>
#include <QIcon>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// The icon arrives after the first frame, never before it, and once it is there it is the
// program's own.
TEST(WindowIcon, IsSetOnceTheFirstFrameIsPainted) {
    QApplication::setWindowIcon(QIcon());
    host::setWindowIconAfterFirstFrame();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QApplication::windowIcon().isNull()); // nothing painted yet
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); }));
    EXPECT_EQ(QApplication::windowIcon().pixmap(64).toImage().pixelColor(32, 32),
              QIcon(QStringLiteral(":/assets/icon/app_icon.png"))
                  .pixmap(64)
                  .toImage()
                  .pixelColor(32, 32));
    QApplication::setWindowIcon(QIcon());
}

} // namespace
} // namespace vesk
