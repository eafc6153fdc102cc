#include "common/ui/round_button.h"
#include "connection/connection_route.h"
#include "generator/arbitrary_editor_route.h"
#include "main_window.h"
#include "piano/piano_route.h"
#include "response/response_route.h"
#include "root/app_entry.h"
#include "root/notice_bar.h"
#include "root/screen_stack.h"
#include "root/stack_navigator.h"
#include "root/velk_scope_app.h"
#include "scope/scope_route.h"
#include "session/session_route.h"
#include "settings/settings_routes.h"
#include "settings/theme_manager.h"
#include "shell/ui/screen.h"

#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vesk {
namespace {

class CountingScreen : public Screen {
public:
    CountingScreen(const ScreenContext& context, int* disposed)
        : Screen(context), disposed_(disposed) {}
    void dispose() override { ++*disposed_; }

private:
    int* disposed_;
};

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AppStart, FirstFrameAlreadyShowsTheStoredBackground) {
    test::FakeServices services;
    const QRgb stored = 0xFF304050;
    services.preferences.values["bg_color"] = QVariant::fromValue<qlonglong>(stored);
    const QRgb before = ThemeManager::instance().backgroundColor().rgba();

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // a desktop set to German
    host::MainWindow window;
    runApp(window);
    window.show();
    const QImage frame = window.grab().toImage();
    EXPECT_EQ(window.windowTitle(), "Vesk Scope");
    EXPECT_EQ(window.size(), QSize(1280, 800));
    EXPECT_EQ(frame.pixel(640, 400), stored);
    EXPECT_EQ(frame.pixel(5, 795), stored);
    EXPECT_EQ(QLocale().name(), "en_US");
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), "1,234.5");

    ThemeManager::instance().backgroundColor.set(QColor::fromRgba(before));
}

// Settings that cannot be stored are told once, also when the first failure came before the
// window was there; the root stops listening when it goes.
TEST(AppStart, SettingsThatCannotBeStoredAreToldOnce) {
    test::ManualScheduler clock;
    test::FakeServices services;
    services.preferences.failWrites = true;
    EXPECT_FALSE(services.preferences.setBool("persistence_enabled", true)); // during start-up
    const QString told = "Settings are not kept for the next start: the disk is full";
    {
        VelkScopeApp root;
        EXPECT_EQ(root.notices().text(), told);
        root.presenter().showNotice("Saved trace.csv");
        services.preferences.failReason = "the settings folder is read-only";
        EXPECT_FALSE(services.preferences.setDouble("trace_thickness", 2));
        EXPECT_EQ(root.notices().text(), "Saved trace.csv") << "told once is enough";
    }
    EXPECT_FALSE(services.preferences.setDouble("trace_thickness", 3)); // nobody listens: no crash
}

// What a write cut short left beside the program's own files goes at start; everything else in
// those folders stays, however much it looks like a leftover.
TEST(AppStart, LeftoverTemporariesOfTheProgramsOwnFilesAreRemoved) {
    test::FakeServices services;
    const QString data = services.directories.appDataDir() + "/";
    const QString songs = services.directories.documentsDir() + "/songs/";
    const QString temp = services.directories.privateTempDir() + "/";
    ASSERT_TRUE(QDir().mkpath(songs));
    const struct {
        QString path;
        bool removed;
    } files[] = {
        {data + "reference_r2.csv.hVVDBC", true},
        {data + "reference_r1.csv.a1B2c3", true},
        {data + "reference_r1.csv", false},
        {data + "reference_r3.csv.hVVDBC", false}, // no such slot
        {data + "reference_r1.csv.hVVDB", false},  // five letters: not a temporary copy
        {data + "notes.csv.hVVDBC", false},
        {songs + "My_Song.vesksong.QwErTy", true},
        {songs + "My_Song.vesksong", false},
        {songs + ".vesksong.QwErTy", false},
        {songs + "holiday.jpg.QwErTy", false},
        {temp + "vesk_scope_continuity_loop.wav.ZxCvBn", true},
        {temp + "other.wav.ZxCvBn", false},
    };
    for (const auto& f : files) {
        QFile file(f.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << f.path.toStdString();
    }
    EXPECT_EQ(removeLeftoverTemporaries(), 4);
    for (const auto& f : files)
        EXPECT_EQ(QFile::exists(f.path), !f.removed) << f.path.toStdString();
}

TEST(ScreenStack, ReplaceDisposesAtOnceAndOpenKeepsTheScreenBeneath) {
    test::FakeContext ctx;
    ScreenStack stack;
    stack.resize(400, 300);
    int disposedA = 0, disposedB = 0, disposedC = 0;
    QPointer<Screen> a = new CountingScreen(ctx.context, &disposedA);
    stack.replace(a);
    QPointer<Screen> b = new CountingScreen(ctx.context, &disposedB);
    stack.open(b);
    EXPECT_EQ(stack.depth(), 2);
    EXPECT_TRUE(b->isVisibleTo(&stack));
    EXPECT_FALSE(a->isVisibleTo(&stack));
    EXPECT_EQ(b->geometry(), stack.rect());

    stack.close(b);
    EXPECT_EQ(disposedB, 1);
    EXPECT_EQ(stack.top(), a.data());
    EXPECT_TRUE(a->isVisibleTo(&stack));
    EXPECT_EQ(disposedA, 0);

    QPointer<Screen> c = new CountingScreen(ctx.context, &disposedC);
    stack.replace(c);
    EXPECT_EQ(disposedA, 1); // disposed the moment it was replaced, before the widget goes
    EXPECT_EQ(stack.depth(), 1);
    flushDeletes();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

// Builders for every route of the program: each screen is built with `screen`, each dialog
// with `dialog`.
StackNavigator::Builders everyRoute(const std::function<Screen*(const Route&)>& screen,
                                    const std::function<QDialog*()>& dialog) {
    StackNavigator::Builders builders;
    builders.screen<ConnectionRoute>([screen](const auto& r) { return screen(r); })
        .screen<ScopeRoute>([screen](const auto& r) { return screen(r); })
        .screen<ArbitraryEditorRoute>([screen](const auto& r) { return screen(r); })
        .screen<PianoRoute>([screen](const auto& r) { return screen(r); })
        .screen<SessionRoute>([screen](const auto& r) { return screen(r); })
        .screen<ResponseRoute>([screen](const auto& r) { return screen(r); })
        .dialog<SettingsRoute>([dialog](const auto&) { return dialog(); })
        .dialog<DeviceInfoRoute>([dialog](const auto&) { return dialog(); });
    return builders;
}

// A dialog never takes the place of the screens, a builder builds the kind its route is, and only
// a feature's route record is a route.
template <class R> constexpr bool replaces = requires(Navigator& navigator, R route) {
    navigator.replace(route);
};
template <class R> constexpr bool opens = requires(Navigator& navigator, R route) {
    navigator.open(route);
};
template <class R> constexpr bool buildsAsScreen = requires(StackNavigator::Builders builders) {
    builders.screen<R>({});
};
static_assert(replaces<ConnectionRoute> && !replaces<SettingsRoute>);
static_assert(opens<SettingsRoute> && opens<PianoRoute> && !opens<QString>);
static_assert(buildsAsScreen<ScopeRoute> && !buildsAsScreen<DeviceInfoRoute>);

TEST(StackNavigator, BuildsTheRoutesScreenAndGoesBackButNeverPastTheHome) {
    test::FakeContext ctx;
    ScreenStack stack;
    int disposed = 0;
    std::vector<Route> built;
    int dialogs = 0;
    StackNavigator navigator(stack, everyRoute(
                                        [&](const Route& route) -> Screen* {
                                            built.push_back(route);
                                            return new CountingScreen(ctx.context, &disposed);
                                        },
                                        [&]() -> QDialog* {
                                            ++dialogs;
                                            return new QDialog(&stack);
                                        }));
    navigator.replace(ConnectionRoute{});
    navigator.open(ScopeRoute{"demo"});
    EXPECT_EQ(stack.depth(), 2);
    EXPECT_EQ(built, (std::vector<Route>{ConnectionRoute{}, ScopeRoute{"demo"}}));
    navigator.back();
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(disposed, 1);
    navigator.back(); // the home stays
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(disposed, 1);
    // A dialog route opens a dialog over the screens and leaves the stack alone.
    navigator.open(SettingsRoute{});
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(built.size(), 2u);
    flushDeletes();
}

// A route that some feature opens and nothing builds stops the window from being made at all,
// rather than leaving a button that does nothing.
TEST(StackNavigator, RefusesToStartWithoutABuilderForEveryRouteTheProgramOpens) {
    ScreenStack stack;
    const auto none = [](const Route&) -> Screen* { return nullptr; };
    const auto noDialog = []() -> QDialog* { return nullptr; };
    EXPECT_NO_THROW(StackNavigator(stack, everyRoute(none, noDialog)));

    StackNavigator::Builders withoutPiano;
    withoutPiano.screen<ConnectionRoute>(none)
        .screen<ScopeRoute>(none)
        .screen<ArbitraryEditorRoute>(none)
        .dialog<SettingsRoute>([](const auto&) -> QDialog* { return nullptr; })
        .dialog<DeviceInfoRoute>([](const auto&) -> QDialog* { return nullptr; });
    try {
        StackNavigator navigator(stack, withoutPiano);
        ADD_FAILURE() << "started without a piano";
    } catch (const std::logic_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("vesk::PianoRoute"));
        EXPECT_THAT(e.what(), testing::Not(testing::HasSubstr("ScopeRoute")));
    }
}

TEST(NoticeBar, ShowsForFourSecondsAndANewerNoticeRestartsTheTime) {
    test::ManualScheduler clock;
    QWidget window;
    window.resize(800, 600);
    NoticeBar notice(&window);
    window.show();
    notice.showNotice("Connection failed");
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.text(), "Connection failed");
    EXPECT_GT(notice.y(), 500); // at the bottom of the window
    clock.advance(3000);
    notice.showNotice("Second");
    clock.advance(3999);
    EXPECT_TRUE(notice.isVisible());
    clock.advance(1);
    EXPECT_FALSE(notice.isVisible());
}

TEST(RoundButton, TapLongPressAndSecondaryClickAreSeparate) {
    test::ManualScheduler clock;
    RoundButton button;
    button.setLabel("T");
    button.show();
    QSignalSpy taps(&button, &QAbstractButton::clicked);
    QSignalSpy longs(&button, &RoundButton::longPressed);
    QSignalSpy secondary(&button, &RoundButton::secondaryClicked);
    const QPoint centre(15, 15);

    QTest::mouseClick(&button, Qt::LeftButton, {}, centre);
    EXPECT_EQ(taps.count(), 1);

    QTest::mousePress(&button, Qt::LeftButton, {}, centre);
    clock.advance(RoundButton::longPressMs);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, centre);
    EXPECT_EQ(longs.count(), 1);
    EXPECT_EQ(taps.count(), 1); // a long press is not also a tap

    QTest::mouseClick(&button, Qt::RightButton, {}, centre);
    EXPECT_EQ(secondary.count(), 1);
    EXPECT_EQ(taps.count(), 1);

    // Outside the circle (a corner of its square) nothing happens.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(taps.count(), 1);
}

TEST(RoundButton, PaintsItsFillAsACircle) {
    RoundButton button;
    button.setFill(QColor(0xFF4CAF50));
    button.setIconName("play_arrow");
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.size(), QSize(30, 30));
    EXPECT_EQ(QColor(image.pixel(15, 3)), QColor(0xFF4CAF50));
    EXPECT_NE(QColor(image.pixel(0, 0)), QColor(0xFF4CAF50));
}

} // namespace
} // namespace vesk
