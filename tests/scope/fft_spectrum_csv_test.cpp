#include "device/mock_data_generator.h"
#include "device/scope_client.h"
#include "device/simulated_device.h"
#include "scope/csv_export.h"
#include "scope/fft_spectrum.h"
#include "scope/scope_screen_state.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_presenter.h"
#include "fake_services.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vesk {
namespace {

// Raw counts of a sine of the given amplitude (volts, at 1 V/div) centred on bin 'bin'.
std::vector<double> sineCounts(double amplitude, int bin) {
    const ChannelCalibration c;
    std::vector<double> raw(512);
    const double countsPerVolt = gainAmplifications[2] / (c.boardGain * c.voltsPerCount);
    for (int i = 0; i < 512; ++i)
        raw[static_cast<std::size_t>(i)] =
            c.zeroCount +
            amplitude * std::sin(2 * std::numbers::pi * bin * i / 512.0) * countsPerVolt;
    return raw;
}

TEST(Spectrum, ABinCentredSineReadsItsAmplitudeInDb) {
    const auto levels = spectrumLevels(sineCounts(0.5, 40), ChannelCalibration{}, 2);
    ASSERT_TRUE(levels.has_value());
    ASSERT_EQ(levels->size(), 256u);
    EXPECT_NEAR((*levels)[40], 20 * std::log10(0.5), 0.05);
    EXPECT_FALSE(spectrumLevels(std::vector<double>(511, 2048), ChannelCalibration{}, 2));
}

TEST(Spectrum, SmoothingZoomAndMissingChannels) {
    ScopeState s;
    s.ch1Raw = sineCounts(1.0, 40);
    calculateFFT(s);
    const double first = *s.ch1SpectrumPeakDb;
    EXPECT_NEAR(first, 0.0, 0.05);
    EXPECT_TRUE(s.ch2Spectrum.empty());
    EXPECT_FALSE(s.ch2SpectrumPeakDb.has_value());
    // The peak sits on the top edge.
    EXPECT_NEAR(s.ch1Spectrum[40].y(), 3.5, 1e-9);

    // A quarter of the way to a new peak per frame.
    s.ch1Raw = sineCounts(0.1, 40); // -20 dB
    calculateFFT(s);
    EXPECT_NEAR(*s.ch1SpectrumPeakDb, first + (-20 - first) * 0.25, 0.05);

    // The dB zoom stretches the span below the peak: the leakage bin next to the peak (about
    // -6 dB) sits lower the more the view is zoomed in.
    ScopeState sine;
    sine.ch1Raw = sineCounts(1.0, 40);
    const auto levels = *spectrumLevels(sine.ch1Raw, ChannelCalibration{}, 2);
    std::vector<double> shown;
    for (int index : {2, 6}) {
        sine.mathScaleIndex = index;
        sine.resetSpectrumScale();
        calculateFFT(sine);
        const double span = *sine.ch1SpectrumRangeDb * fftZoomTable[std::size_t(index)];
        EXPECT_NEAR(sine.ch1Spectrum[39].y(),
                    (levels[39] - *sine.ch1SpectrumPeakDb) / span * 7 + 3.5, 1e-9);
        shown.push_back(sine.ch1Spectrum[39].y());
    }
    EXPECT_GT(shown[0] - shown[1], 1.0);

    // A flat spectrum's span never falls below 20 dB.
    ScopeState flat;
    flat.ch1Raw = std::vector<double>(512, 2048);
    calculateFFT(flat);
    EXPECT_NEAR(*flat.ch1SpectrumRangeDb, 20.0, 1e-9);
}

TEST(SpectrumMode, EnteringXyAsksForBothChannelsOnlyWhenNeeded) {
    test::FakeServices services;
    const auto device = std::make_shared<test::RecordingDevice>();
    test::FakeContext ctx;
    ScopeScreenState scope(ctx.context, device);
    scope.toggleAdvancedMode(); // both already on: nothing sent
    EXPECT_EQ(scope.state().advancedMode, AdvancedMode::xy);
    scope.toggleAdvancedMode();
    EXPECT_EQ(scope.state().advancedMode, AdvancedMode::fft);
    scope.toggleAdvancedMode();
    scope.setChannelSelection(ChannelSelection::ch1);
    scope.toggleAdvancedMode();
    EXPECT_EQ(scope.state().channelSelection, ChannelSelection::both);
    EXPECT_EQ(device->commands(), (std::vector<test::Call>{{"setChannelSelection", "ch1"},
                                                           {"setChannelSelection", "both"}}));
}

TEST(CsvExport, LayoutsAndNumberForms) {
    ScopeState s;
    s.capture.timebaseIndex = 5; // captured at 1ms/div
    s.ch1Raw = std::vector<double>(512, 2048 + 100);
    CsvDocument time = buildCsvDocument(s);
    EXPECT_EQ(time.fileStem, "scope_trace");
    ASSERT_EQ(time.rows.size(), 512u);
    const QStringList lines = toCsvText(time).split("\r\n");
    EXPECT_EQ(lines[0], "Time (s),CH1 (V),CH2 (V)");
    EXPECT_TRUE(lines[1].startsWith("0.0,"));
    EXPECT_TRUE(lines[2].startsWith("0.0001,"));
    EXPECT_TRUE(lines[2].endsWith(",null"));
    EXPECT_FALSE(toCsvText(time).endsWith("\r\n"));

    s.advancedMode = AdvancedMode::fft;
    s.ch2Raw = std::vector<double>(100, 2048);
    CsvDocument spectrum = buildCsvDocument(s);
    EXPECT_EQ(spectrum.fileStem, "fft_spectrum");
    ASSERT_EQ(spectrum.rows.size(), 256u);
    EXPECT_EQ(spectrum.header[0], "Frequency (Hz)");
    for (const CsvRow& row : spectrum.rows)
        EXPECT_FALSE(row[2].has_value());
    EXPECT_DOUBLE_EQ(*spectrum.rows[1][0], 1.0 / 256 * 5000);

    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("plain"), "plain");
}

class CsvSaveTest : public ::testing::Test {
protected:
    test::FakeServices services;
    test::FakeContext ctx;
    test::FakePresenter& presenter = ctx.presenter;
    test::LogCapture log;
    ScopeScreenState scope{ctx.context, std::make_shared<SimulatedDevice>()};
};

// In pause, a scale or time-base tap changes how the held frame is drawn, never what it was: its
// volts, times, CSV and spectrum stay those of the capture.
TEST_F(CsvSaveTest, AHeldFrameKeepsTheSettingsItWasCapturedWith) {
    scope.open(); // the demo at its start-up settings
    test::await(scope.fetchDataAndUpdate());
    scope.toggleFetching(); // single
    scope.toggleFetching(); // pause
    const ScopeState& s = scope.state();
    const QString csv = toCsvText(buildCsvDocument(s));
    const PointList trace = s.ch1Trace;
    const int scale = s.ch1ScaleIndex;
    const int timebase = s.timebaseIndex;
    ASSERT_LT(scale, 7);
    ASSERT_LT(timebase, 8);
    scope.onUIModeSelected(UIMode::scale);
    scope.handleTapDown({400, 690}, {800, 700}); // bottom: CH1 zoom in
    scope.handleTapDown({790, 350}, {800, 700}); // right: longer time base
    ASSERT_EQ(s.ch1ScaleIndex, scale + 1);
    ASSERT_EQ(s.timebaseIndex, timebase + 1);
    scope.onUIModeSelected(UIMode::trigger);
    scope.handleTapDown({400, 350}, {800, 700}); // re-windows the held frame
    EXPECT_EQ(toCsvText(buildCsvDocument(s)), csv);
    ASSERT_EQ(s.ch1Trace.size(), trace.size());
    EXPECT_EQ(s.ch1Trace[100].y(), trace[100 + 128 - int(s.triggerPosition)].y());
    EXPECT_EQ(s.shownTimebaseIndex(), timebase);

    // Entering the spectrum while paused computes it from the held frame; so does a dB zoom tap.
    scope.toggleAdvancedMode();
    scope.toggleAdvancedMode();
    ASSERT_EQ(s.advancedMode, AdvancedMode::fft);
    ASSERT_EQ(s.ch1Spectrum.size(), 256u);
    const PointList spectrum = s.ch1Spectrum;
    const int zoom = s.mathScaleIndex;
    scope.onUIModeSelected(UIMode::scale);
    scope.handleTapDown({400, 690}, {800, 700}); // bottom: dB zoom in
    ASSERT_EQ(s.mathScaleIndex, zoom + 1);
    EXPECT_NE(s.ch1Spectrum, spectrum);
}

TEST_F(CsvSaveTest, NothingHeldMeansNoDialog) {
    scope.open();
    test::await(scope.saveTraceToCsv());
    EXPECT_EQ(presenter.notices, QStringList{"No data to save!"});
    EXPECT_TRUE(services.fileDialogs.suggestedNames.isEmpty());
}

// In the trend view the save writes the trend's CSV, from whoever keeps the trend, even before a
// frame; the spectrum display wins over it.
TEST_F(CsvSaveTest, TheTrendViewSavesTheTrendUnlessTheSpectrumIsShown) {
    scope.open();
    scope.onMultimeterPressed();
    scope.onMultimeterPressed(); // the trend, no frame held
    ASSERT_TRUE(scope.state().showsTrend());
    test::await(scope.saveTraceToCsv()); // nobody keeps a trend
    EXPECT_EQ(presenter.notices, QStringList{"No data to save!"});

    CsvDocument trend{"scope_trace", {"Time (s)", "CH1 (V)", "CH2 (V)"}, {{0.5, 1.0, 2.0}}};
    scope.setTrendCsv([&] { return trend; });
    const QString path = services.directories.documentsDir() + "/trend.csv";
    services.fileDialogs.saveAnswers.push_back(path);
    test::await(scope.saveTraceToCsv());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Time (s),CH1 (V),CH2 (V)\r\n0.5,1.0,2.0");

    scope.toggleAdvancedMode();
    scope.toggleAdvancedMode(); // the spectrum, of no frame: its rows without levels
    ASSERT_EQ(scope.state().advancedMode, AdvancedMode::fft);
    services.fileDialogs.saveAnswers.push_back(path);
    test::await(scope.saveTraceToCsv());
    ASSERT_EQ(services.fileDialogs.suggestedNames.size(), 2);
    EXPECT_TRUE(services.fileDialogs.suggestedNames[1].startsWith("fft_spectrum_"));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("Frequency (Hz),CH1 (dB),CH2 (dB)\r\n0.0,null,null"));
}

TEST_F(CsvSaveTest, WritesAFileThatACsvReaderAccepts) {
    scope.open();
    test::await(scope.fetchDataAndUpdate()); // one demo frame
    const QString path = services.directories.documentsDir() + "/trace.csv";
    {
        QFile old(path); // an earlier file is replaced
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    services.fileDialogs.saveAnswers.push_back(path);
    test::await(scope.saveTraceToCsv());
    ASSERT_EQ(presenter.notices, QStringList{"Saved to " + path});
    ASSERT_EQ(services.fileDialogs.suggestedNames.size(), 1);
    EXPECT_TRUE(services.fileDialogs.suggestedNames[0].startsWith("scope_trace_"));
    EXPECT_TRUE(services.fileDialogs.suggestedNames[0].endsWith(".csv"));

    QProcess python;
    python.start("python3", {"-c",
                             "import csv,sys\n"
                             "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                             "assert rows[0]==['Time (s)','CH1 (V)','CH2 (V)'],rows[0]\n"
                             "assert len(rows)==513,len(rows)\n"
                             "assert all(len(r)==3 for r in rows)\n"
                             "float(rows[512][1]); float(rows[512][2])\n"
                             "print('ok')",
                             path});
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok")
        << python.readAllStandardError().toStdString();

    // A cancelled dialog says nothing; an unwritable place is reported.
    presenter.notices.clear();
    test::await(scope.saveTraceToCsv());
    EXPECT_TRUE(presenter.notices.isEmpty());
    services.fileDialogs.saveAnswers.push_back("/nonexistent-dir/trace.csv");
    test::await(scope.saveTraceToCsv());
    ASSERT_EQ(presenter.notices.size(), 1);
    EXPECT_TRUE(presenter.notices[0].startsWith("Error saving CSV: "));
    EXPECT_EQ(log.linesStartingWith("CSV Save Error: ").size(), 1);
}

} // namespace
} // namespace vesk
