#include "scope/reference_traces.h"

#include "await.h"
#include "fake_presenter.h"
#include "fake_services.h"
#include "log_capture.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

// A paused scope holding a frame taken at 400 us/div: 40 us between the window's samples.
ScopeState heldScope() {
    ScopeState s;
    s.fetchMode = FetchMode::pause;
    s.capture.timebaseIndex = 4;
    s.timebaseIndex = 7; // changed after the capture: the held frame keeps its own
    for (int i = 0; i < 256; ++i) {
        s.ch1Trace.emplace_back(i, std::sin(i / 10.0));
        s.ch2Trace.emplace_back(i, -0.5);
    }
    return s;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

std::vector<std::pair<QString, bool>> menuOf(const ReferenceTraces& references) {
    std::vector<std::pair<QString, bool>> entries;
    for (const ReferenceMenuEntry& e : references.menu())
        entries.emplace_back(e.submenu.isEmpty() ? e.text : e.submenu + " > " + e.text, e.enabled);
    return entries;
}

class ReferenceTracesTest : public ::testing::Test {
protected:
    test::FakeServices services;
    test::FakePresenter presenter;
    ScopeState scope = heldScope();

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = services.directories.documentsDir() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Picks the file in the (fake) dialog and loads it into the slot.
    void load(ReferenceTraces& references, int slot, std::optional<QString> path) {
        services.fileDialogs.openLocationAnswers.push_back(std::move(path));
        test::await(references.loadFromFile(slot));
    }
};

TEST_F(ReferenceTracesTest, KeepsTheHeldTraceAndFindsItAgainAfterARestart) {
    std::optional<ReferenceTrace> r1;
    {
        ReferenceTraces references(presenter, scope);
        references.keep(0);
        scope.channelSelection = ChannelSelection::ch2; // CH2 only
        references.keep(1);
        references.setShown(1, false);
        r1 = references.slot(0).trace;
        ASSERT_TRUE(r1);
        ASSERT_EQ(r1->channels[0].size(), 256u);
        EXPECT_EQ(r1->channels[0][25], QPointF(25 * 4e-5, std::sin(2.5)));
        EXPECT_EQ(r1->channels[1][255], QPointF(255 * 4e-5, -0.5));
        EXPECT_TRUE(references.slot(1).trace->channels[0].empty()) << "CH1 was not shown";
        EXPECT_EQ(presenter.notices, QStringList({"Kept as reference R1", "Kept as reference R2"}));
        EXPECT_EQ(readFile(ReferenceTraces::storedPath(0)), referenceCsvText(*r1));
        const std::vector<std::pair<QString, bool>> expected{
            {"Keep as reference R1", true},
            {"Keep as reference R2", true},
            {"Load reference from file\u2026 > R1", true},
            {"Load reference from file\u2026 > R2", true},
            {"Hide R1", true},
            {"Clear R1", true},
            {"Show R2", true},
            {"Clear R2", true}};
        EXPECT_EQ(menuOf(references), expected);
    }
    // The next run finds both slots as they were left.
    ReferenceTraces again(presenter, scope);
    ASSERT_TRUE(again.slot(0).trace && again.slot(1).trace);
    EXPECT_EQ(*again.slot(0).trace, *r1);
    EXPECT_TRUE(again.slot(0).shown);
    EXPECT_FALSE(again.slot(1).shown);
    // Only a hidden slot leaves a word in the settings file, under its own key.
    EXPECT_EQ(services.preferences.values,
              (QMap<QString, QVariant>{{"reference_r2_shown", false}}));

    again.clear(0);
    EXPECT_FALSE(QFile::exists(ReferenceTraces::storedPath(0)));
    ReferenceTraces third(presenter, scope);
    EXPECT_FALSE(third.slot(0).trace);
    EXPECT_TRUE(third.slot(1).trace);
}

// Only a held trace is kept: while acquisition runs or a single shot waits there is none.
TEST_F(ReferenceTracesTest, KeepingNeedsAHeldTrace) {
    ReferenceTraces references(presenter, scope);
    for (FetchMode mode : {FetchMode::play, FetchMode::single}) {
        scope.fetchMode = mode;
        EXPECT_FALSE(references.canKeep());
        references.run({ReferenceCommand::Kind::keep, 0});
        EXPECT_FALSE(references.slot(0).trace);
        const auto entries = menuOf(references);
        ASSERT_EQ(entries.size(), 4u) << "nothing kept: no show, hide or clear";
        EXPECT_FALSE(entries[0].second);
        EXPECT_FALSE(entries[1].second);
        EXPECT_TRUE(entries[2].second) << "a file can always be loaded";
    }
    scope = ScopeState();
    scope.fetchMode = FetchMode::pause; // paused before the first frame
    EXPECT_FALSE(references.canKeep());
    EXPECT_EQ(references.all().serial, 0u);
    EXPECT_TRUE(presenter.notices.isEmpty());
}

// A file that cannot be used says why, and the slot (and its stored file) keeps what it had.
TEST_F(ReferenceTracesTest, AFileThatCannotBeUsedLeavesTheSlotAsItWas) {
    ReferenceTraces references(presenter, scope);
    references.keep(0);
    const ReferenceTrace kept = *references.slot(0).trace;
    const QByteArray stored = readFile(ReferenceTraces::storedPath(0));

    QByteArray oversized;
    for (int i = 0; oversized.size() <= ReferenceTraces::maxFileBytes; ++i)
        oversized += QByteArray::number(i) + ",1.25\n";
    const QString missing = services.directories.documentsDir() + "/gone.csv";
    const struct {
        QString path;
        QString notice;
    } cases[] = {
        {missing, "Reference R1 not loaded: gone.csv cannot be read (No such file or directory)"},
        {services.directories.documentsDir(),
         "Reference R1 not loaded: Documents cannot be read (file to open is a directory)"},
        {writeFile("big.csv", oversized), "Reference R1 not loaded: big.csv is larger than 4 MiB"},
        {writeFile("empty.csv", ""), "Reference R1 not loaded: empty.csv holds no numbers"},
        {writeFile("words.csv", "Time (s),CH1 (V)\r\nnone,yet\r\n"),
         "Reference R1 not loaded: words.csv holds no numbers"},
        {writeFile("back.csv", "0,1\n0.001,2\n0.0005,3\n"),
         "Reference R1 not loaded: the times in back.csv do not increase (line 3)"},
        {writeFile("cut.csv", "Time (s),CH1 (V),CH2 (V)\r\n0.0,1.0,2.0\r\n0.00004,1.5"),
         "Reference R1 not loaded: cut.csv is cut off (line 3)"},
        {writeFile("cut_number.csv", "0,1\n0.001,2\n0.002,2.5e"),
         "Reference R1 not loaded: cut_number.csv is cut off (line 3)"},
    };
    for (const auto& c : cases) {
        presenter.notices.clear();
        load(references, 0, c.path);
        ASSERT_EQ(presenter.notices.size(), 1);
        EXPECT_EQ(presenter.notices.front(), c.notice);
        EXPECT_EQ(*references.slot(0).trace, kept);
        EXPECT_EQ(readFile(ReferenceTraces::storedPath(0)), stored);
    }

    // Cancelling the dialog changes nothing and says nothing.
    presenter.notices.clear();
    load(references, 0, std::nullopt);
    EXPECT_TRUE(presenter.notices.isEmpty());
    EXPECT_EQ(services.fileDialogs.requestedExtensions.back(), QStringList({"csv", "txt"}));
}

TEST_F(ReferenceTracesTest, LoadsAFileOfExactlyTheLimitAndKeepsItForTheNextStart) {
    ReferenceTraces references(presenter, scope);
    QByteArray text = "Time;Volts\nbad;row\n";
    for (int i = 0; text.size() < ReferenceTraces::maxFileBytes - 20; ++i)
        text += QByteArray::number(i) + ";0,5\n";
    text += QByteArray(ReferenceTraces::maxFileBytes - text.size(), '\n');
    ASSERT_EQ(text.size(), ReferenceTraces::maxFileBytes);
    load(references, 1, writeFile("limit.csv", text));
    EXPECT_EQ(presenter.notices.back(), "Loaded limit.csv as reference R2 (1 row without a time "
                                        "skipped)");
    ASSERT_TRUE(references.slot(1).trace);
    const PointList& ch1 = references.slot(1).trace->channels[0];
    EXPECT_EQ(ch1.front(), QPointF(0, 0.5));
    EXPECT_TRUE(references.slot(1).trace->channels[1].empty());
    EXPECT_TRUE(references.slot(1).shown);

    ReferenceTraces again(presenter, scope);
    ASSERT_TRUE(again.slot(1).trace);
    EXPECT_EQ(again.slot(1).trace->channels[0], ch1);
}

// A filled slot is replaced by a held trace only when the user says so.
TEST_F(ReferenceTracesTest, KeepingIntoAFilledSlotAsksFirst) {
    ReferenceTraces references(presenter, scope);
    references.keep(0);
    EXPECT_TRUE(presenter.confirmations.empty()) << "an empty slot is filled without a question";
    const ReferenceTrace first = *references.slot(0).trace;
    const QByteArray stored = readFile(ReferenceTraces::storedPath(0));
    for (int i = 0; i < 256; ++i)
        scope.ch1Trace[static_cast<std::size_t>(i)].setY(2.0);

    presenter.notices.clear();
    presenter.confirmAnswers = {false, true};
    references.keep(0);
    ASSERT_EQ(presenter.confirmations.size(), 1u);
    EXPECT_EQ(presenter.confirmations[0].title, "Replace R1?");
    EXPECT_EQ(presenter.confirmations[0].style, ConfirmStyle::destructive);
    EXPECT_EQ(*references.slot(0).trace, first) << "cancelled";
    EXPECT_EQ(readFile(ReferenceTraces::storedPath(0)), stored);
    EXPECT_TRUE(presenter.notices.isEmpty());

    references.keep(0);
    EXPECT_EQ(presenter.confirmations.size(), 2u);
    EXPECT_EQ(references.slot(0).trace->channels[0].front().y(), 2.0) << "replaced";
    EXPECT_EQ(presenter.notices, QStringList({"Kept as reference R1"}));
    ReferenceTraces again(presenter, scope);
    EXPECT_EQ(*again.slot(0).trace, *references.slot(0).trace);
}

// A stored slot that cannot be used starts empty and says why, once a run for each way it is
// broken; one beyond the loader's limit is not read at all.
TEST_F(ReferenceTracesTest, AStoredSlotThatCannotBeUsedStartsEmptyAndSaysSoOnce) {
    const QString path = ReferenceTraces::storedPath(0);
    QByteArray oversized;
    for (int i = 0; oversized.size() <= ReferenceTraces::maxFileBytes; ++i)
        oversized += QByteArray::number(i) + ",1.25\n";
    const struct {
        const char* name;
        QByteArray text; // empty: a folder where the file should be
        QString notice;
    } cases[] = {
        {"larger than the limit", oversized,
         "Reference R1 of the last run not restored: reference_r1.csv is larger than 4 MiB"},
        {"cut", "Time (s),CH1 (V),CH2 (V)\r\n0.0,1.0,2.0\r\n0.00004,1",
         "Reference R1 of the last run not restored: reference_r1.csv is cut off (line 3)"},
        {"emptied", QByteArray(3, '\0'),
         "Reference R1 of the last run not restored: reference_r1.csv holds no numbers"},
        {"unreadable",
         {},
         "Reference R1 of the last run not restored: reference_r1.csv cannot be read (file to "
         "open is a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (c.text.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
        }
        test::FakePresenter told;
        test::LogCapture log;
        ReferenceTraces references(told, scope);
        EXPECT_FALSE(references.slot(0).trace);
        EXPECT_EQ(told.notices, QStringList({c.notice})) << told.notices.join('\n').toStdString();
        EXPECT_EQ(log.linesStartingWith("References: ").size(), 1);
        ReferenceTraces again(told, scope); // the next oscilloscope screen of the same run
        EXPECT_EQ(told.notices.size(), 1) << "told once";
    }
}

// Without a place to store it, a kept trace is shown for this run, and the user is told.
TEST_F(ReferenceTracesTest, ASlotThatCannotBeStoredIsShownAndSaysSo) {
    const QString data = services.directories.appDataDir();
    ASSERT_TRUE(QDir(data).removeRecursively());
    QFile blocker(data); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::LogCapture log;
    ReferenceTraces references(presenter, scope);
    references.keep(0);
    EXPECT_TRUE(references.slot(0).trace);
    EXPECT_EQ(log.linesStartingWith("References: cannot store R1").size(), 1);
    ASSERT_EQ(presenter.notices.size(), 1);
    EXPECT_TRUE(presenter.notices.front().startsWith(
        "Reference R1 is shown but not kept for the next start: "))
        << presenter.notices.front().toStdString();
}

// The display's part of a reference: placed by its times (start at the left edge) and volts, cut
// to the window with one point beyond each edge, at most two points per column.
TEST(ReferencePlacement, CutsToTheWindowAndThinsDenseTraces) {
    PointList points;
    for (int i = -10; i <= 400; ++i)
        points.emplace_back(i * 1e-4, 0.01 * i);
    // 300 us/div: 30 us per sample position, so the window covers 0 to 7.65 ms.
    const PointList placed = placeReference(points, 0.0, 3e-5, 2, 0.5, 1000);
    ASSERT_EQ(placed.size(), 78u); // 0 to 7.6 ms, and where the line leaves at 7.65 ms
    EXPECT_EQ(placed.front(), QPointF(0.0, 0.5)); // 0 V at 1 V/div, offset 0.5
    EXPECT_NEAR(placed[25].x(), 2.5e-3 / 3e-5, 1e-9);
    EXPECT_NEAR(placed[25].y(), 0.25 + 0.5, 1e-12);
    EXPECT_NEAR(placed.back().x(), 255.0, 1e-9);
    EXPECT_NEAR(placed.back().y(), 0.765 + 0.5, 1e-12);
    // Started in the middle: the line starts at the left edge, where it crosses it.
    const PointList later = placeReference(points, 0.25e-4, 3e-5, 2, 0.0, 1000);
    EXPECT_EQ(later.front().x(), 0.0);
    EXPECT_NEAR(later.front().y(), 0.0025, 1e-12);
    // A wild value draws as a steep line off the display, not as one of a thousand kilometres.
    EXPECT_EQ(placeReference({{0, 0}, {1e-4, 1e300}}, 0.0, 3e-5, 2, 0.0, 1000)[1].y(), 1000.0);

    // A million points in the window: per column only the extremes, the spike among them.
    PointList dense;
    for (int i = 0; i < 1000000; ++i)
        dense.emplace_back(i * 1e-8, i == 654321 ? 3.0 : std::sin(i * 1e-3));
    const PointList thin = placeReference(dense, 0.0, 4e-5, 2, 0.0, 200);
    EXPECT_LE(thin.size(), 400u);
    double highest = -1;
    for (std::size_t i = 1; i < thin.size(); ++i) {
        EXPECT_GE(thin[i].x(), thin[i - 1].x());
        highest = std::max(highest, thin[i].y());
    }
    EXPECT_EQ(highest, 3.0);
}

} // namespace
} // namespace vesk
