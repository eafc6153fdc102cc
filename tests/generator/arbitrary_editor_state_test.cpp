#include "generator/arbitrary_editor_state.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "recording_device.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace vesk {
namespace {

using Samples = std::vector<int>;

// On a 255 x 255 canvas a pixel is a sample index across and a sample value up.
const QSizeF unitCanvas(255, 255);
QPointF at(int index, int value) {
    return QPointF(index, 255 - value);
}

Samples ramp() {
    Samples s(256);
    std::iota(s.begin(), s.end(), 0);
    return s;
}

// An editor whose device read has finished (against the demo device unless told otherwise).
struct Editor {
    test::FakeContext ui;
    std::vector<Samples> saved;
    std::unique_ptr<ArbitraryEditorState> state;

    explicit Editor(std::optional<Samples> initial = std::nullopt,
                    std::shared_ptr<Device> device = DeviceDirectory().deviceFor("demo"),
                    bool load = true) {
        state = std::make_unique<ArbitraryEditorState>(
            ui.context, ArbitraryEditorInputs{1, std::move(device), std::move(initial),
                                              [this](const Samples& s) { saved.push_back(s); }});
        if (load)
            test::await(state->loadFromDevice());
    }
    void stroke(std::initializer_list<QPointF> points, QSizeF canvas = unitCanvas) {
        auto it = points.begin();
        state->dragStart(*it, canvas);
        for (++it; it != points.end(); ++it)
            state->dragUpdate(*it, canvas);
        state->dragEnd();
    }
    int backs() const {
        return static_cast<int>(
            std::count_if(ui.navigator.moves.begin(), ui.navigator.moves.end(),
                          [](const auto& m) { return m.kind == test::FakeNavigator::Kind::back; }));
    }
};

TEST(ArbitraryEditor, StartsFromACachedCopyOnlyWhenItHoldsAWholePeriod) {
    const struct {
        std::optional<Samples> initial;
        Samples expected;
    } cases[] = {
        {std::nullopt, Samples(256, 128)},
        {Samples(255, 7), Samples(256, 128)},
        {ramp(), ramp()},
    };
    for (const auto& c : cases) {
        // A device that cannot read the slot has nothing to add: the starting samples stay.
        const auto device = std::make_shared<test::RecordingDevice>();
        device->answer("readArbitrarySlot", {.failure = test::httpFailure(404)});
        Editor editor(c.initial, device);
        EXPECT_EQ(editor.state->samples(), c.expected);
        EXPECT_FALSE(editor.state->isLoading());
        EXPECT_FALSE(editor.state->isDirty());
        EXPECT_EQ(editor.ui.presenter.notices,
                  QStringList{"Couldn't read the slot's current contents from the device -- "
                              "showing local/cached data instead."});
        EXPECT_EQ(editor.state->anchorY()[1], c.expected[17]);
    }
    // The demo device's slots start flat, and a failed read there is never announced.
    Editor demo(ramp());
    EXPECT_EQ(demo.state->samples(), Samples(256, 128));
    EXPECT_TRUE(demo.ui.presenter.notices.isEmpty());
}

TEST(ArbitraryEditor, ADeviceReadThatArrivesAfterAnEditIsDropped) {
    const auto device = std::make_shared<test::RecordingDevice>();
    const QByteArray slot(256, char(200));
    device->answerNext("readArbitrarySlot", {.held = true});
    Editor editor(std::nullopt, device, false);
    auto loading = editor.state->loadFromDevice();
    editor.stroke({at(5, 10)});
    device->release("readArbitrarySlot", 0, {.value = slot});
    test::await(std::move(loading));
    EXPECT_EQ(editor.state->samples()[5], 10);
    EXPECT_EQ(editor.state->samples()[6], 128);
    EXPECT_FALSE(editor.state->isLoading());

    // Without an edit, the device's contents replace the starting samples.
    device->answer("readArbitrarySlot", {.value = slot});
    Editor untouched(std::nullopt, device);
    EXPECT_EQ(untouched.state->samples(), Samples(256, 200));
    EXPECT_EQ(device->calls("readArbitrarySlot"),
              std::vector<test::Call>(2, {"readArbitrarySlot", "1"}));
}

TEST(ArbitraryEditor, AFastStrokeFillsTheSkippedIndicesOnAStraightLine) {
    Editor editor;
    editor.stroke({at(10, 50), at(20, 100)});
    for (int i = 10; i <= 20; ++i)
        EXPECT_EQ(editor.state->samples()[i], static_cast<int>(std::round(50 + (i - 10) * 5.0)))
            << i;
    EXPECT_EQ(editor.state->samples()[9], 128);
    EXPECT_EQ(editor.state->samples()[21], 128);
    // Backwards too; the anchors follow the stroke when it ends.
    editor.stroke({at(40, 0), at(30, 255)});
    EXPECT_EQ(editor.state->samples()[35], 128);
    EXPECT_EQ(editor.state->anchorY()[2], editor.state->samples()[34]);
    EXPECT_TRUE(editor.state->isDirty());
}

TEST(ArbitraryEditor, AStrokeKeepsTheHighestValueItGaveASample) {
    const struct {
        std::vector<int> values; // at one index, in stroke order
        int expected;
    } cases[] = {{{10, 200, 50}, 200}, {{250, 3}, 250}, {{0, 100, 240}, 240}};
    for (const auto& c : cases) {
        Editor editor;
        editor.state->dragStart(at(60, c.values[0]), unitCanvas);
        for (size_t i = 1; i < c.values.size(); ++i)
            editor.state->dragUpdate(at(60, c.values[i]), unitCanvas);
        editor.state->dragEnd();
        EXPECT_EQ(editor.state->samples()[60], c.expected);
        // A new stroke starts afresh.
        editor.stroke({at(60, 1)});
        EXPECT_EQ(editor.state->samples()[60], 1);
    }
}

TEST(ArbitraryEditor, PointEditGrabsTheNearestAnchorWithin28Pixels) {
    // 10 px per sample index: anchor 1 (index 17) sits at x = 170, anchor 2 at x = 340.
    const QSizeF wide(2550, 255);
    const struct {
        double x;
        bool grabs;
    } cases[] = {{198, true}, {199, false}, {142, true}, {141, false}};
    for (const auto& c : cases) {
        Editor editor;
        editor.state->setEditMode(ArbEditMode::pointEdit);
        editor.stroke({QPointF(c.x, 0)}, wide);
        EXPECT_EQ(editor.state->canUndo(), c.grabs) << c.x;
        EXPECT_EQ(editor.state->anchorY()[1], c.grabs ? 255 : 128) << c.x;
        EXPECT_EQ(editor.state->isDirty(), c.grabs) << c.x;
    }
}

TEST(ArbitraryEditor, DraggingAnAnchorChangesOnlyTheFourSegmentsBesideIt) {
    Editor editor;
    editor.state->setEditMode(ArbEditMode::pointEdit);
    editor.state->dragStart(at(119, 128), unitCanvas);
    editor.state->dragUpdate(at(119, 255), unitCanvas);
    const Samples& s = editor.state->samples();
    EXPECT_EQ(s[119], 255);
    int changedInside = 0;
    for (int i = 0; i < 256; ++i) {
        if (i > 85 && i < 153)
            changedInside += s[i] != 128;
        else
            EXPECT_EQ(s[i], 128) << i;
    }
    // The spline passes through anchors 6 and 8 and barely moves next to 85 and 153.
    EXPECT_GT(changedInside, 55);
    EXPECT_EQ(s[102], 128);
    EXPECT_EQ(s[136], 128);
    // Point edit replaces free-drawn detail with the smooth curve.
    editor.state->dragEnd();
    editor.state->setEditMode(ArbEditMode::freeDraw);
    editor.stroke({at(3, 0)});
    editor.state->setEditMode(ArbEditMode::pointEdit);
    editor.stroke({at(119, 255)});
    EXPECT_EQ(editor.state->samples()[3], 128);
}

TEST(ArbitraryEditor, UndoKeepsThirtyStepsAndLeavesTheEditorDirty) {
    Editor editor;
    for (int stroke = 1; stroke <= 31; ++stroke)
        editor.stroke({at(stroke, stroke)});
    Samples afterFirst(256, 128);
    afterFirst[1] = 1;
    EXPECT_EQ(editor.state->undoDepth(), 30);
    for (int i = 0; i < 30; ++i)
        editor.state->undo();
    EXPECT_FALSE(editor.state->canUndo());
    EXPECT_EQ(editor.state->samples(), afterFirst);

    // Back to the loaded samples by undo is still unsaved: going back asks, and "Keep editing"
    // stays.
    Editor loaded;
    loaded.stroke({at(50, 0)});
    loaded.state->undo();
    EXPECT_EQ(loaded.state->samples(), Samples(256, 128));
    EXPECT_TRUE(loaded.state->isDirty());
    loaded.ui.presenter.confirmAnswers = {false, true};
    test::await(loaded.state->requestBack());
    ASSERT_EQ(loaded.ui.presenter.confirmations.size(), 1u);
    EXPECT_EQ(loaded.ui.presenter.confirmations[0].title, "Discard changes?");
    EXPECT_EQ(loaded.ui.presenter.confirmations[0].text,
              "This waveform hasn't been saved to the device yet.");
    EXPECT_EQ(loaded.backs(), 0);
    test::await(loaded.state->requestBack());
    EXPECT_EQ(loaded.backs(), 1);

    // After only loading there is nothing to lose: no question.
    Editor clean;
    test::await(clean.state->requestBack());
    EXPECT_TRUE(clean.ui.presenter.confirmations.empty());
    EXPECT_EQ(clean.backs(), 1);
}

TEST(ArbitraryEditor, SavingUploadsTheSamplesAndHandsThemBack) {
    const auto device = std::make_shared<test::RecordingDevice>();
    Editor editor(ramp(), device, false);
    editor.stroke({at(0, 255)});
    test::await(editor.state->save());
    QByteArray expected(256, '\0');
    for (int i = 0; i < 256; ++i)
        expected[i] = char(i == 0 ? 255 : i);
    EXPECT_EQ(device->commands(),
              (std::vector<test::Call>{{"writeArbitrarySlot", "1, 256 bytes"}}));
    EXPECT_EQ(device->generator().arbitrarySlots[1], expected);
    ASSERT_EQ(editor.saved.size(), 1u);
    EXPECT_EQ(editor.saved[0][0], 255);
    EXPECT_EQ(editor.backs(), 1);
    EXPECT_FALSE(editor.state->isDirty());

    // A refused upload keeps everything and says so.
    const auto refusing = std::make_shared<test::RecordingDevice>();
    refusing->answer("writeArbitrarySlot", {.failure = test::httpFailure(500)});
    Editor failing(ramp(), refusing, false);
    failing.stroke({at(0, 255)});
    test::await(failing.state->save());
    EXPECT_FALSE(failing.state->isSaving());
    EXPECT_TRUE(failing.state->isDirty());
    EXPECT_EQ(failing.state->undoDepth(), 1);
    EXPECT_EQ(failing.state->samples()[0], 255);
    EXPECT_TRUE(failing.saved.empty());
    EXPECT_EQ(failing.backs(), 0);
    EXPECT_EQ(failing.ui.presenter.notices.back(),
              "Upload failed. Check the connection and try again.");
}

// --- Fourier ---------------------------------------------------------------------------------

TEST(ArbitraryFourier, SlidersEditTheSpectrumAndRebuildTheSamples) {
    Editor editor;
    editor.state->toggleFourierPanel();
    for (int k = 0; k < ArbitraryEditorState::harmonicCount; ++k)
        EXPECT_EQ(editor.state->harmonicSliderValue(k), 0) << k;

    editor.state->beginHarmonicDrag(1);
    editor.state->setHarmonicComponent(1, 0.5);
    editor.state->setHarmonicComponent(1, 1.0);
    const Samples& s = editor.state->samples();
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(s[128], 0);
    EXPECT_EQ(s[64], 128);
    EXPECT_EQ(editor.state->harmonicSliderValue(1), 1.0);
    // One drag, one undo step, back to the flat line.
    EXPECT_EQ(editor.state->undoDepth(), 1);
    editor.state->undo();
    EXPECT_EQ(editor.state->samples(), Samples(256, 128));
    EXPECT_FALSE(editor.state->canUndo());

    // Harmonic 3's mirror holds its conjugate; a value in the dead zone is exactly zero.
    editor.state->setFourierComponent(FourierComponent::sine);
    editor.state->setHarmonicComponent(3, 0.7);
    const auto& spectrum = *editor.state->spectrum();
    EXPECT_DOUBLE_EQ(spectrum[3].im, 0.7 * 128);
    EXPECT_EQ(spectrum[253], spectrum[3].conjugate());
    editor.state->setHarmonicComponent(3, 0.04);
    EXPECT_EQ(editor.state->spectrum()->at(3).im, 0);
    EXPECT_EQ(editor.state->spectrum()->at(253).im, 0);
}

TEST(ArbitraryFourier, ClippedSamplesKeepTheSlidersWhereTheUserSetThem) {
    Editor editor;
    editor.state->toggleFourierPanel();
    editor.state->setHarmonicComponent(1, 1.5);
    editor.state->setHarmonicComponent(2, -1.5);
    EXPECT_EQ(editor.state->harmonicSliderValue(1), 1.5);
    EXPECT_EQ(editor.state->harmonicSliderValue(2), -1.5);
    const auto [low, high] =
        std::minmax_element(editor.state->samples().begin(), editor.state->samples().end());
    EXPECT_EQ(*low, 0);
    EXPECT_EQ(*high, 255);
}

TEST(ArbitraryFourier, TheDcColumnHasNoSinePartAndZeroingItRemovesTheOffset) {
    Editor offset; // demo slots start flat: start from an offset drawn by hand
    offset.stroke({at(0, 200), at(255, 200)});
    offset.state->toggleFourierPanel();
    const int undos = offset.state->undoDepth();

    offset.state->setFourierComponent(FourierComponent::sine);
    EXPECT_FALSE(offset.state->isHarmonicEnabled(0));
    offset.state->zeroHarmonic(0);
    offset.state->setHarmonicComponent(0, 1.0);
    EXPECT_EQ(offset.state->undoDepth(), undos);
    EXPECT_EQ(offset.state->samples(), Samples(256, 200));

    offset.state->setFourierComponent(FourierComponent::cosine);
    offset.state->zeroHarmonic(0);
    EXPECT_EQ(offset.state->undoDepth(), undos + 1);
    const double mean =
        std::accumulate(offset.state->samples().begin(), offset.state->samples().end(), 0.0) / 256;
    EXPECT_NEAR(mean, 128, 0.5);

    // With the panel open, a stroke recomputes the spectrum.
    offset.stroke({at(0, 150), at(255, 150)});
    EXPECT_NEAR(offset.state->harmonicSliderValue(0), 44.0 / 128, 1e-9);
}

// --- Files -----------------------------------------------------------------------------------

TEST(ArbitraryFiles, ImportReplacesTheSamplesAsOneUndoStep) {
    test::FakeServices services;
    Editor editor(ramp());
    services.fileDialogs.openAnswers.push_back(platform::OpenedFile{"/x/w.csv", "10, 20,30\n40"});
    test::await(editor.state->importFile());
    Samples expected(256, 40);
    expected[0] = 10, expected[1] = 20, expected[2] = 30;
    EXPECT_EQ(editor.state->samples(), expected);
    EXPECT_TRUE(editor.state->isDirty());
    EXPECT_EQ(editor.ui.presenter.notices.back(),
              "File had 4 values; padded to 256 by holding the last value.");
    EXPECT_EQ(services.fileDialogs.requestedExtensions.back(), (QStringList{"csv", "txt"}));
    editor.state->undo();
    EXPECT_EQ(editor.state->samples(), Samples(256, 128));

    // Nothing numeric, a file far too large, or a cancelled dialog: nothing changes.
    services.fileDialogs.openAnswers.push_back(platform::OpenedFile{"/x/w.txt", "time CH1 V"});
    services.fileDialogs.openAnswers.push_back(
        platform::OpenedFile{"/x/big.txt", QByteArray(5 * 1024 * 1024, '1')});
    test::await(editor.state->importFile());
    test::await(editor.state->importFile());
    test::await(editor.state->importFile());
    EXPECT_EQ(editor.state->samples(), Samples(256, 128));
    EXPECT_FALSE(editor.state->canUndo());
    EXPECT_EQ(editor.ui.presenter.notices.mid(1),
              (QStringList{"Could not find any numeric samples in that file.",
                           "That file is too large for a waveform (over 4 MiB)."}));
}

TEST(ArbitraryFiles, ABackupReadsBackAsTheSameSamples) {
    test::FakeServices services;
    Editor editor;
    editor.stroke({at(0, 0), at(255, 255)});
    const Samples drawn = editor.state->samples();
    const QString path = services.directories.root.filePath("backup.csv");
    services.fileDialogs.saveAnswers.push_back(path);
    test::await(editor.state->backupToFile());
    EXPECT_TRUE(services.fileDialogs.suggestedNames.back().contains(
        QRegularExpression("^arb2_\\d{13}\\.csv$")));
    EXPECT_EQ(editor.ui.presenter.notices.back(), "Saved to " + path);
    EXPECT_EQ(editor.state->undoDepth(), 1); // a backup changes nothing in the editor
    EXPECT_TRUE(editor.state->isDirty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count(','), 255);
    EXPECT_FALSE(text.endsWith('\n'));
    Editor other;
    services.fileDialogs.openAnswers.push_back(platform::OpenedFile{path, text});
    test::await(other.state->importFile());
    EXPECT_EQ(other.state->samples(), drawn);
    EXPECT_EQ(other.ui.presenter.notices.back(), "Loaded 256 samples.");

    // A path that cannot be written says why.
    services.fileDialogs.saveAnswers.push_back(
        services.directories.root.filePath("missing/dir/backup.csv"));
    test::await(editor.state->backupToFile());
    EXPECT_TRUE(editor.ui.presenter.notices.back().startsWith("Error saving CSV: "));
}

} // namespace
} // namespace vesk
