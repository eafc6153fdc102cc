// What every writer of whole files does when the disk is full: it says so, and the file it would
// have replaced stays as it was; the data log keeps the whole rows it wrote. Each test runs in a
// private mount namespace on a tmpfs of its own (see full_disk.h); the settings store is also tried
// on a read-only one.

#include "common/clock.h"
#include "common/save_file.h"
#include "generator/arbitrary_editor_state.h"
#include "multimeter/beep_service.h"
#include "multimeter/dc_feed.h"
#include "multimeter/dc_recorder.h"
#include "piano/song_library.h"
#include "scope/reference_traces.h"
#include "services/qt_preferences.h"
#include "settings/theme_manager.h"

#include "await.h"
#include "fake_navigator.h"
#include "fake_presenter.h"
#include "fake_services.h"
#include "full_disk.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "qt_printers.h"
#include "recording_device.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The fake platform's folders on a disk of their own.
struct FullDiskTest : ::testing::Test {
    test::FakeServices services;
    std::optional<test::SmallDisk> disk;

    void SetUp() override {
        if (!test::inPrivateMounts())
            return;
        disk.emplace(services.directories.root.path());
        ASSERT_TRUE(disk->mounted());
        for (const QString& folder :
             {services.directories.documentsDir(), services.directories.privateTempDir(),
              services.directories.appDataDir()})
            ASSERT_TRUE(QDir().mkpath(folder));
    }
    // What is in the folder besides the disk's filling: no temporary copy is left anywhere.
    static QStringList filesIn(const QString& folder) {
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeAll(QStringLiteral("filling"));
        return files;
    }
};

#define VESK_ON_ITS_OWN_DISK()                                                                     \
    if (!test::inPrivateMounts())                                                                  \
    return test::runInPrivateMounts()

// Up to 16 KiB the bytes wait in a buffer until the rename: there the full disk shows only at the
// flush, beyond it already at the write.
TEST_F(FullDiskTest, AnAtomicWriteFailsAndKeepsTheFileWhateverItsSize) {
    VESK_ON_ITS_OWN_DISK();
    const QString folder = services.directories.appDataDir();
    const QString path = folder + "/target.csv";
    writeFile(path, "the good file");
    disk->fill();
    for (const qsizetype size : {100, 14500, 16384, 16385, 200000}) {
        EXPECT_EQ(writeFileAtomically(path, QByteArray(size, 'x')), QString("the disk is full"))
            << size;
        EXPECT_EQ(readFile(path), "the good file") << size;
        EXPECT_EQ(filesIn(folder), QStringList{"target.csv"}) << size;
    }
}

ScopeState heldScope(double amplitude) {
    ScopeState s;
    s.fetchMode = FetchMode::pause;
    for (int i = 0; i < 256; ++i)
        s.ch1Trace.emplace_back(i, amplitude * std::sin(i / 10.0));
    return s;
}

TEST_F(FullDiskTest, AKeptReferenceIsShownButTheStoredOneStays) {
    VESK_ON_ITS_OWN_DISK();
    test::FakePresenter presenter;
    ScopeState scope = heldScope(1);
    ReferenceTraces references(presenter, scope);
    references.keep(0);
    const QByteArray stored = readFile(ReferenceTraces::storedPath(0));
    ASSERT_GT(stored.size(), 100);
    disk->fill();
    scope = heldScope(2);
    references.keep(0);
    EXPECT_EQ(presenter.notices,
              QStringList({"Kept as reference R1",
                           "Reference R1 is shown but not kept for the next start: the disk is "
                           "full"}));
    EXPECT_EQ(references.slot(0).trace->channels[0][16].y(), 2 * std::sin(1.6));
    EXPECT_EQ(readFile(ReferenceTraces::storedPath(0)), stored);
    EXPECT_EQ(filesIn(services.directories.appDataDir()), QStringList{"reference_r1.csv"});
}

TEST_F(FullDiskTest, AWaveformBackupSaysWhyAndKeepsTheOldBackup) {
    VESK_ON_ITS_OWN_DISK();
    const QString path = services.directories.documentsDir() + "/backup.csv";
    writeFile(path, "1,2,3");
    disk->fill();
    test::FakeContext ui;
    ArbitraryEditorState editor(ui.context,
                                ArbitraryEditorInputs{1, DeviceDirectory().deviceFor("demo"),
                                                      std::vector<int>(256, 100),
                                                      [](const std::vector<int>&) {}});
    services.fileDialogs.saveAnswers.push_back(path);
    test::await(editor.backupToFile());
    EXPECT_EQ(ui.presenter.notices, QStringList{"Error saving CSV: the disk is full"});
    EXPECT_EQ(readFile(path), "1,2,3");
}

TEST_F(FullDiskTest, ASongImportIsNotSavedAndTheStoredSongStays) {
    VESK_ON_ITS_OWN_DISK();
    const QByteArray song = R"({"title":"Mine","bpm":100,"notes":[["C4",1]]})";
    ASSERT_EQ(test::await(SongLibrary::importFromBytes(song, "mine.vesksong")).outcome,
              SongImport::Outcome::imported);
    const QString path = SongLibrary::songsDir() + "/mine.vesksong";
    const QByteArray stored = readFile(path);
    disk->fill();
    // The same song again goes over its own file; another one would take a new name.
    for (const QByteArray& bytes :
         {song, QByteArray(R"({"title":"New","bpm":90,"notes":[["D4",1]]})")}) {
        const SongImport imported =
            test::await(SongLibrary::importFromBytes(bytes, "mine.vesksong"));
        EXPECT_EQ(imported.outcome, SongImport::Outcome::notSaved) << bytes.toStdString();
        EXPECT_EQ(imported.error, "the disk is full");
    }
    EXPECT_EQ(readFile(path), stored);
    EXPECT_EQ(filesIn(SongLibrary::songsDir()), QStringList{"mine.vesksong"});
}

TEST_F(FullDiskTest, TheBeepStaysSilentAndSaysTheDiskIsFull) {
    VESK_ON_ITS_OWN_DISK();
    test::ManualScheduler clock;
    test::LogCapture log;
    BeepService beep;
    test::await(beep.startContinuousBeep(false, 2500, 0.5));
    test::await(beep.stopContinuousBeep());
    const QString path =
        services.directories.privateTempDir() + "/" + QString(BeepService::loopFileName);
    const QByteArray stored = readFile(path);
    disk->fill();
    test::await(beep.startContinuousBeep(false, 3000, 0.5)); // another pitch: written anew
    EXPECT_FALSE(beep.isPlaying());
    EXPECT_EQ(log.linesStartingWith("[BeepService] startContinuousBeep FAILED: "),
              QStringList{"[BeepService] startContinuousBeep FAILED: cannot write " + path +
                          ": the disk is full"});
    EXPECT_EQ(readFile(path), stored);
    EXPECT_EQ(filesIn(services.directories.privateTempDir()),
              QStringList{BeepService::loopFileName});
}

// A disk that fills during a recording takes part of a row; the row is cut off again, so the file
// holds whole rows only, as many as the notice says.
TEST_F(FullDiskTest, ARecordingOnADiskThatFillsKeepsWholeRowsAndSaysTheDiskIsFull) {
    VESK_ON_ITS_OWN_DISK();
    test::ManualScheduler clock;
    test::FakeContext ui;
    ThemeManager& theme = ThemeManager::instance();
    theme.continuityBeepEnabled.set(false); // its sound file would take the disk's last block
    auto device = std::make_shared<test::RecordingDevice>();
    BeepService beep;
    int scales[2] = {0, 0};
    DcFeed feed{device, beep, theme,
                ChannelRanges{[&](int c) { return scales[c - 1]; },
                              [&](int c, int i) { scales[c - 1] = i; }}};
    DcRecorder recorder(ui.context, feed);
    feed.setView(MainView::multimeter);
    disk->fill(1); // one block of 4 KiB left: some 80 rows
    const QString path = services.directories.documentsDir() + "/log.csv";
    services.fileDialogs.saveAnswers.push_back(path);
    test::await(recorder.start());
    ASSERT_TRUE(recorder.state().active);
    int rows = 0;
    for (int i = 0; i < 1000 && recorder.state().active; ++i) {
        rows = recorder.state().rows;
        device->answer("fetchDC", {.value = DcReading{i * 0.001, -i * 0.001, 1000.0 + i}});
        clock.advance(200); // the recording syncs every second on the way
        feed.tick();
    }
    theme.resetToDefaults();
    ASSERT_FALSE(recorder.state().active);
    EXPECT_GT(rows, 50);
    EXPECT_EQ(
        ui.presenter.notices,
        QStringList{
            QString("Recording stopped (the disk is full): %1 rows kept in log.csv.").arg(rows)});
    const QByteArray written = readFile(path);
    EXPECT_TRUE(written.endsWith("\r\n")) << written.right(40).toStdString();
    const QList<QByteArray> lines = written.trimmed().split('\n');
    ASSERT_EQ(lines.size(), rows + 1);
    for (int i = 1; i <= rows; ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(',');
        ASSERT_EQ(fields.size(), 4) << lines[i].toStdString();
        EXPECT_EQ(fields[3].toDouble(), 1000.0 + (i - 1)) << lines[i].toStdString();
    }
}

// The settings file is written by QSettings, which answers no error when a nearly full disk cut
// the file short: the store checks what reached the disk. A store that fails says why, once to
// whoever listens; the value still reads back until the program closes.
TEST_F(FullDiskTest, ASettingThatCannotBeStoredIsToldWithItsReason) {
    VESK_ON_ITS_OWN_DISK();
    const struct {
        const char* name;
        int freeBlocks; // -1: read-only
        qsizetype valueSize;
        const char* reason;
    } cases[] = {
        {"full", 0, 10, "the disk is full"},
        {"nearly full", 2, 9000, "the disk is full"},
        {"read-only", -1, 10, "the settings folder is read-only"},
    };
    const QString folder = services.directories.appDataDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SmallDisk caseDisk(folder);
        const QString path = folder + "/vesk_scope.ini";
        QStringList reasons;
        {
            host::QtPreferences store(path);
            store.setStoreFailureListener([&](const QString& r) { reasons << r; });
            ASSERT_TRUE(store.setString("kept", "before"));
            if (c.freeBlocks < 0)
                caseDisk.makeReadOnly();
            else
                caseDisk.fill(c.freeBlocks);
            const QString value(c.valueSize, 'v');
            EXPECT_FALSE(store.setString("added", value));
            EXPECT_EQ(store.getString("added"), value);
            EXPECT_EQ(reasons, QStringList{c.reason});
        }
        host::QtPreferences reopened(path);
        EXPECT_EQ(reopened.getString("kept"), QString("before")) << "what was stored stays";
    }
}

} // namespace
} // namespace vesk
