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

#include <QNetworkAccessManager>

#include <cstdlib>

namespace {
// Objects a test released with deleteLater (network replies, screens) go before the next test
// starts, so that leak checking does not find them still queued at exit.
class FlushDeferredDeletes : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Keep the tests' settings away from the user's own.
    setenv("XDG_CONFIG_HOME", "/nonexistent-vesk-test-config", 0);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FlushDeferredDeletes);
    const int result = RUN_ALL_TESTS();
    // The process's network manager goes while the event loop can still finish its helpers'
    // shutdown; left to the application's destructor, a busy machine sees them still running.
    for (auto* manager : app.findChildren<QNetworkAccessManager*>())
        delete manager;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
