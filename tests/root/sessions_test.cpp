// Sessions on the real oscilloscope screen as the root assembles it: saved from the demo and
// opened without a device (paused on the held frame, every request refused with the reason), and
// opened on a connected device, which is sent the settings and the slots only on each yes; a file
// that cannot be used opens nothing.

#include "common/ui/keyboard.h"
#include "device/offline_device.h"
#include "response/response_screen_state.h"
#include "root/scope_assembly.h"
#include "scope/reference_traces.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "session/session_keeper.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "recording_device.h"
#include "steps.h"

#include <QApplication>
#include <QFile>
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

TEST_F(Sessions, SavedFromTheDemoOpensWithoutADeviceAsItWasShown) {
    holdOnTheDemo(std::make_shared<SimulatedDevice>());
    const ScopeState before = scope().state();
    const Session expected = shown();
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
