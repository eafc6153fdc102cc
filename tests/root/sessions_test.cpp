// Sessions on the real oscilloscope screen as the root assembles it: saved from the demo and
// opened without a device (paused on the held frame, with the earlier frames kept and the note,
// every request refused with the reason), and opened on a connected device, which is sent the
// settings and the slots only on each yes; a file that cannot be used opens nothing. Held frames
// kept into the session's list are stepped through from the keys and the chart's menu.

#include "common/ui/keyboard.h"
#include "device/offline_device.h"
#include "response/response_screen_state.h"
#include "root/scope_assembly.h"
#include "scope/reference_traces.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/gesture_area.h"
#include "scope/ui/scope_screen.h"
#include "session/session_keeper.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "recording_device.h"
#include "steps.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk {
namespace {

QString labelOf(std::string_view label) {
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

class Sessions : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::unique_ptr<ScopeScreen> screen;

    void SetUp() override { keyboard::install(); }
    void TearDown() override {
        if (screen)
            screen->state().close();
    }
    void build(std::shared_ptr<Device> device, std::shared_ptr<const Session> session = {}) {
        if (screen)
            screen->state().close();
        screen.reset(static_cast<ScopeScreen*>(
            buildScopeScreen(ctx.context, std::move(device), std::move(session))));
        screen->resize(1280, 800);
    }
    ScopeScreenState& scope() { return screen->state(); }
    SessionKeeper& keeper() { return *scope().findChild<SessionKeeper*>(); }
    ReferenceTraces& references() { return *scope().findChild<ReferenceTraces*>(); }
    // The demo's screen paused on a frame, with settings away from where it starts.
    void holdOnTheDemo(std::shared_ptr<Device> device) {
        build(std::move(device));
        clock.advance(ScopeScreenState::pollIntervalMs);
        ASSERT_TRUE(scope().state().hasFrame());
        scope().setMathMode(MathMode::ch1MinusCh2);
        scope().setMeasureMode(MeasureMode::ch2);
        scope().setMeasureType(1, MeasureType::freq);
        scope().moveTrigger(0.4, 200);
        clock.advance(ScopeScreenState::pollIntervalMs); // a frame taken with them
        scope().toggleFetching();
        scope().toggleFetching();
        ASSERT_EQ(scope().state().fetchMode, FetchMode::pause);
        test::await(references().keep(0));
        ASSERT_TRUE(references().slot(0).trace);
    }
    // Goes on taking frames and holds a newer one.
    void holdANewerFrame() {
        const std::vector<float> before(scope().state().ch1Raw.begin(),
                                        scope().state().ch1Raw.end());
        scope().toggleFetching(); // play
        clock.advance(ScopeScreenState::pollIntervalMs);
        scope().toggleFetching();
        scope().toggleFetching();
        ASSERT_EQ(scope().state().fetchMode, FetchMode::pause);
        ASSERT_NE(std::vector<float>(scope().state().ch1Raw.begin(), scope().state().ch1Raw.end()),
                  before);
    }
    std::vector<float> heldCh1() {
        return {scope().state().ch1Raw.begin(), scope().state().ch1Raw.end()};
    }
    QString lastNotice() const {
        return ctx.presenter.notices.isEmpty() ? QString() : ctx.presenter.notices.back();
    }
    // What a session keeps of the screen, without the time of asking.
    Session shown() {
        Session s = keeper().current();
        s.savedAt = {};
        s.deviceAddress.clear();
        return s;
    }
    // Saves the session through the save dialog into the documents folder and reads the file.
    SessionRead saveAndRead(const QString& name) {
        const QString path = services.directories.documentsDir() + "/" + name;
        services.fileDialogs.saveAnswers.push_back(path);
        test::await(keeper().save());
        EXPECT_EQ(ctx.presenter.notices.back(), "Saved to " + path);
        QString why;
        SessionRead read;
        if (const auto bytes = SessionKeeper::readFile(path, why))
            read = readSessionFile(*bytes);
        else
            read.problem = why;
        return read;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = services.directories.documentsDir() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(Sessions, ANoteTooLongIsCutBetweenCharactersNotInsideOne) {
    holdOnTheDemo(std::make_shared<SimulatedDevice>());
    // The last character, outside the basic plane, is two UTF-16 halves across the limit.
    ctx.presenter.textAnswers.push_back(QString(sessionMaxNoteChars - 1, QLatin1Char('a')) +
                                        QString::fromUtf8("\xF0\x9F\x98\x80"));
    test::await(keeper().editNote());
    EXPECT_EQ(shown().note, QString(sessionMaxNoteChars - 1, QLatin1Char('a')));
}

TEST_F(Sessions, SavedFromTheDemoOpensWithoutADeviceAsItWasShown) {
    holdOnTheDemo(std::make_shared<SimulatedDevice>());
    // Two frames kept into the list, a third held, and a note.
    keeper().keepHeldFrame();
    holdANewerFrame();
    keeper().keepHeldFrame();
    holdANewerFrame();
    ctx.presenter.textAnswers.push_back(QStringLiteral("  Filter at 1 kHz, probe ×10 "));
    test::await(keeper().editNote());
    EXPECT_EQ(lastNotice(), "Note: Filter at 1 kHz, probe ×10");
    const ScopeState before = scope().state();
    const Session expected = shown();
    ASSERT_EQ(expected.earlier.size(), 2u);
    SessionRead read = saveAndRead("kept.vesksession");
    ASSERT_TRUE(read.session) << read.problem.toStdString();
    EXPECT_EQ(read.session->deviceSerial, "DEMO-MODE-123");
    EXPECT_FALSE(read.session->deviceFirmware.isEmpty());

    // Another start: the offline device, a fresh screen.
    services.preferences.values.clear();
    build(std::make_shared<OfflineDevice>(), std::make_shared<const Session>(*read.session));
    const ScopeState& after = scope().state();
    EXPECT_EQ(after.fetchMode, FetchMode::pause);
    EXPECT_EQ(after.ch1Raw, before.ch1Raw);
    EXPECT_EQ(after.ch1Trace, before.ch1Trace) << "the same window of the same frame";
    EXPECT_EQ(after.ch2Trace, before.ch2Trace);
    EXPECT_EQ(after.triggerIndex, before.triggerIndex);
    Session again = shown();
    again.deviceSerial = expected.deviceSerial;
    again.deviceFirmware = expected.deviceFirmware;
    EXPECT_TRUE(again.scope == expected.scope);
    EXPECT_TRUE(again.held == expected.held);
    EXPECT_TRUE(again.references == expected.references);
    EXPECT_TRUE(again.generator == expected.generator);
    EXPECT_TRUE(again.earlier == expected.earlier);
    EXPECT_EQ(again.note, "Filter at 1 kHz, probe ×10");
    EXPECT_TRUE(ctx.presenter.notices.contains("Note: Filter at 1 kHz, probe ×10"))
        << "said when it opens";
    // The kept frames are there to step through, and the held one comes back after them.
    keeper().stepKeptFrames(-1);
    EXPECT_EQ(heldCh1(), expected.earlier[1].ch1);
    EXPECT_EQ(lastNotice(), "Kept trace 2 of 2");
    keeper().stepKeptFrames(+1);
    EXPECT_EQ(scope().state().ch1Raw, before.ch1Raw);
    EXPECT_EQ(scope().state().ch1Trace, before.ch1Trace);

    // The spectrum works on the held frame; a command is refused with the reason.
    scope().showAdvancedMode(AdvancedMode::fft);
    EXPECT_FALSE(scope().state().ch1Spectrum.empty());
    scope().showAdvancedMode(AdvancedMode::fft);
    ASSERT_TRUE(scope().stepTimebase(1));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !ctx.presenter.notices.isEmpty() &&
               ctx.presenter.notices.back().endsWith("Opened from a session: no device connected");
    }));
}

// The list from the keys and the chart's menu, each step said; a focused slider keeps the page
// keys; the list is bounded.
TEST_F(Sessions, HeldFramesAreKeptSteppedThroughAndRemovedFromTheKeys) {
    build(std::make_shared<SimulatedDevice>());
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    clock.advance(ScopeScreenState::pollIntervalMs);
    screen->setFocus(Qt::OtherFocusReason);
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        return lastNotice();
    };
    EXPECT_EQ(press(Qt::Key_PageUp), "No traces kept in the session yet");
    scope().toggleFetching();
    scope().toggleFetching();
    const std::vector<float> first = heldCh1();
    EXPECT_EQ(press(Qt::Key_K), "Kept as trace 1 of 1");
    EXPECT_EQ(press(Qt::Key_K), "Already kept as trace 1 of 1");
    EXPECT_EQ(press(Qt::Key_PageUp), "Kept trace 1 of 1 is the earliest");
    holdANewerFrame();
    const std::vector<float> second = heldCh1();
    EXPECT_EQ(press(Qt::Key_PageDown), "The trace on the screen is newer than the kept ones");
    EXPECT_EQ(press(Qt::Key_PageUp), "Kept trace 1 of 1");
    EXPECT_EQ(heldCh1(), first);
    EXPECT_EQ(scope().state().fetchMode, FetchMode::pause);
    EXPECT_EQ(press(Qt::Key_PageDown), "The held trace again, not kept in the session");
    EXPECT_EQ(heldCh1(), second);
    EXPECT_EQ(press(Qt::Key_Delete), "The trace on the screen is not kept in the session");
    EXPECT_EQ(press(Qt::Key_PageUp), "Kept trace 1 of 1");
    EXPECT_EQ(press(Qt::Key_Delete), "Kept trace 1 removed from the session; 0 kept");
    EXPECT_EQ(keeper().keptFrames().count(), 0);
    EXPECT_EQ(heldCh1(), first) << "it stays on the screen";
    press(Qt::Key_N);
    ASSERT_EQ(ctx.presenter.questions.size(), 1u);
    EXPECT_EQ(ctx.presenter.questions[0].title, "Session note");
    EXPECT_EQ(ctx.presenter.questions[0].maxChars, sessionMaxNoteChars);

    // On a focused slider the page keys page it.
    scope().toggleGenerator();
    QCoreApplication::processEvents();
    QSlider* slider = nullptr;
    for (QSlider* candidate : screen->findChildren<QSlider*>())
        if (candidate->isVisible())
            slider = candidate;
    ASSERT_NE(slider, nullptr);
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), slider);
    const int value = slider->value();
    const qsizetype notices = ctx.presenter.notices.size();
    QTest::keyClick(slider, value > slider->minimum() ? Qt::Key_PageDown : Qt::Key_PageUp);
    ASSERT_EQ(QApplication::focusWidget(), slider);
    EXPECT_NE(slider->value(), value);
    EXPECT_EQ(ctx.presenter.notices.size(), notices);

    // The chart's menu has them under the saves, the help's key table with their keys.
    auto* area = screen->findChild<GestureArea*>();
    const QPoint at(area->width() / 2, area->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    menu->close();
    const QStringList listEntries{"Keep the held trace in the session", "Earlier kept trace",
                                  "Later kept trace", "Remove the trace shown from the session",
                                  "Session note…"};
    const qsizetype keep = entries.indexOf(listEntries[0]);
    ASSERT_GT(keep, 0) << entries.join(", ").toStdString();
    EXPECT_EQ(entries.mid(keep - 1, 6), QStringList{""} + listEntries) << "a group of their own";
    test::await(scope().showDeviceInfoDialog());
    const auto rows = ctx.navigator.moves.back().route.get<DeviceInfoRoute>().shortcuts;
    const QStringList keys{"K", "PgUp", "PgDown", "Del", "N"};
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_NE(std::find(rows.begin(), rows.end(), ShortcutRow{keys[i], listEntries[i]}),
                  rows.end())
            << keys[i].toStdString();

    // Bounded: a full list says so and keeps nothing more.
    Session full = keeper().current();
    full.earlier.assign(sessionMaxEarlierFrames, *full.held);
    for (std::size_t i = 0; i < full.earlier.size(); ++i)
        full.earlier[i].ch1[0] = 5000.0f + static_cast<float>(i); // none is the held one
    keeper().show(full);
    keeper().keepHeldFrame();
    EXPECT_EQ(lastNotice(), "The session keeps at most 50 traces: remove one to keep another");
    EXPECT_EQ(keeper().keptFrames().count(), sessionMaxEarlierFrames);
}

TEST_F(Sessions, OnAConnectedDeviceTheSettingsAreSentOnlyOnYesAndTheSlotsOnASecondYes) {
    Session session;
    session.scope.timebaseIndex = 7;
    session.scope.ch1ScaleIndex = 5;
    session.scope.ch2ScaleIndex = 1;
    session.generator = {Waveform::triangle, 440, 1.5};
    session.arbitrarySlots[2] = std::vector<int>(sessionSlotSamples, 100);
    const struct {
        const char* name;
        std::deque<bool> answers;
        bool settingsSent;
        bool slotsWritten;
    } cases[] = {
        {"no", {false}, false, false},
        {"yes, then no to the slots", {true, false}, true, false},
        {"yes and yes", {true, true}, true, true},
    };
    for (const auto& c : cases) {
        auto device = std::make_shared<test::RecordingDevice>();
        build(device);
        const std::size_t before = device->commands().size();
        ctx.presenter.confirmAnswers = c.answers;
        test::await(keeper().open(session));
        EXPECT_EQ(scope().state().fetchMode, FetchMode::pause) << c.name;
        if (!c.settingsSent) {
            EXPECT_EQ(device->commands().size(), before) << c.name;
            continue;
        }
        using test::Call;
        EXPECT_EQ(device->calls("setTimebase"),
                  (std::vector<Call>{{"setTimebase", labelOf(test::timebase(7).label())}}))
            << c.name;
        EXPECT_EQ(
            device->calls("setVerticalGain"),
            (std::vector<Call>{{"setVerticalGain", "1, " + labelOf(test::gainStep(5).label())},
                               {"setVerticalGain", "2, " + labelOf(test::gainStep(1).label())}}))
            << c.name;
        EXPECT_EQ(device->count("setWaveform"), 1u) << c.name;
        EXPECT_EQ(device->count("setFrequency"), 1u) << c.name;
        const auto params = test::await(device->fetchParams());
        ASSERT_TRUE(params) << c.name;
        EXPECT_EQ(params->playedWaveform(), Waveform::triangle) << c.name;
        EXPECT_EQ(params->frequency, 440) << c.name;
        const auto slotWrites = device->calls("writeArbitrarySlot");
        ASSERT_EQ(slotWrites.size(), c.slotsWritten ? 1u : 0u) << c.name;
        if (c.slotsWritten) {
            EXPECT_TRUE(slotWrites[0].arguments.startsWith("2, ")) << c.name;
        }
    }
}

// A sweep run from the demo's screen goes into the session; opened on another start without a
// device, the frequency-response screen shows it, and a sweep the offline device refuses leaves it
// in the session.
TEST_F(Sessions, TheLastSweepIsSavedAndShownOnTheFrequencyResponseScreenWithoutADevice) {
    build(std::make_shared<SimulatedDevice>());
    const auto responseRoute = [&] {
        scope().requestFrequencyResponse();
        const ResponseRoute* route = ctx.navigator.moves.back().route.getIf<ResponseRoute>();
        EXPECT_TRUE(route);
        return route ? *route : ResponseRoute{};
    };
    const auto sweep = [&](ResponseScreenState& response) {
        response.startOrStop();
        for (int i = 0; i < 100000 && response.running(); ++i)
            clock.advance(10);
        ASSERT_FALSE(response.running());
    };
    SweepRecord swept;
    {
        ResponseScreenState response(ctx.context, responseRoute());
        response.setStartHz(100);
        response.setPoints(3);
        sweep(response);
        ASSERT_EQ(response.points().size(), 3u);
        swept = {response.swept(), response.points()};
    }
    SessionRead read = saveAndRead("swept.vesksession");
    ASSERT_TRUE(read.session) << read.problem.toStdString();
    ASSERT_TRUE(read.session->sweep);
    EXPECT_TRUE(*read.session->sweep == swept);

    services.preferences.values.clear();
    build(std::make_shared<OfflineDevice>(), std::make_shared<const Session>(*read.session));
    ResponseScreenState response(ctx.context, responseRoute());
    EXPECT_TRUE(response.points() == swept.points);
    EXPECT_TRUE(response.settings() == swept.settings);
    ASSERT_FALSE(response.readoutLines().isEmpty());
    EXPECT_TRUE(response.readoutLines().front().startsWith("Pass band: -6.0"))
        << response.readoutLines().front().toStdString();

    sweep(response);
    EXPECT_TRUE(ctx.presenter.notices.back().contains("Opened from a session: no device connected"))
        << ctx.presenter.notices.back().toStdString();
    response.close();
    const Session again = keeper().current();
    ASSERT_TRUE(again.sweep);
    EXPECT_TRUE(*again.sweep == swept);
}

TEST_F(Sessions, AFileThatCannotBeUsedOpensNothingAndSaysWhy) {
    holdOnTheDemo(std::make_shared<SimulatedDevice>());
    const Session before = shown();
    const QByteArray good = sessionFileBytes(before);
    const struct {
        const char* file;
        QByteArray bytes;
        const char* notice;
    } cases[] = {
        {"cut.vesksession", good.left(good.size() / 2), "the file is damaged"},
        {"newer.vesksession",
         QByteArray(good).replace(
             QStringLiteral("\"%1.%2\"").arg(sessionMajorVersion).arg(sessionMinorVersion).toUtf8(),
             "\"2.0\""),
         "the session has version 2.0; this program opens version 1.x"},
        {"gone.vesksession", {}, "No such file"},
    };
    for (const auto& c : cases) {
        const QString path = services.directories.documentsDir() + "/" + c.file;
        if (!c.bytes.isEmpty())
            writeFile(c.file, c.bytes);
        services.fileDialogs.openLocationAnswers.push_back(path);
        test::await(keeper().openFromFile());
        ASSERT_FALSE(ctx.presenter.notices.isEmpty());
        const QString notice = ctx.presenter.notices.back();
        EXPECT_TRUE(notice.startsWith(QString("Session %1 not opened: ").arg(c.file)))
            << notice.toStdString();
        EXPECT_TRUE(notice.contains(c.notice)) << notice.toStdString();
        EXPECT_TRUE(shown() == before) << c.file;
    }
}

} // namespace
} // namespace vesk
