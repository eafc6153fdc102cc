// Test entry point. Test discovery runs the binary at build time without the test environment, so
// the offscreen platform is chosen here unless the caller asked for another one.

#include <gtest/gtest.h>

#ifdef VESK_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Keep the tests' settings away from the user's own.
    setenv("XDG_CONFIG_HOME", "/nonexistent-vesk-test-config", 0);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
