#include "scope/csv_export.h"
#include "scope/reference_csv.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vesk {
namespace {

using Problem = ReferenceCsv::Problem;

struct CsvCase {
    const char* name;
    QByteArray text;
    Problem problem;
    PointList ch1, ch2;
    int skippedRows = 0;
    int line = 0;
};

// The program's own export of a held frame: CH2 one sample short, so its last row is null.
QByteArray exportedFrame() {
    ScopeState state;
    state.ch1Raw = {2048, 3000, 1000};
    state.ch2Raw = {2048, 2500};
    return toCsvText(buildCsvDocument(state)).toUtf8();
}

PointList exportedChannel(std::size_t column) {
    ScopeState state;
    state.ch1Raw = {2048, 3000, 1000};
    state.ch2Raw = {2048, 2500};
    PointList out;
    for (const CsvRow& row : buildCsvDocument(state).rows)
        if (row[column])
            out.emplace_back(*row[0], *row[column]);
    return out;
}

// The text as UTF-16 behind its byte-order mark, as spreadsheets save "Unicode text".
QByteArray utf16(std::u16string_view text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

TEST(ReferenceCsv, ReadsWhatItCanAndSaysWhyItCannot) {
    const CsvCase cases[] = {
        {"the program's export", exportedFrame(), Problem::none, exportedChannel(1),
         exportedChannel(2)},
        {"two columns, no header", "0,1.5\n0.001,-2\n", Problem::none, {{0, 1.5}, {0.001, -2}}, {}},
        {"two columns, header", "t,V\n0,1\n1e-3,2", Problem::none, {{0, 1}, {0.001, 2}}, {}},
        {"semicolons and decimal commas",
         "Zeit;Spannung\r\n0;1,5\r\n0,001;-0,25\r\n",
         Problem::none,
         {{0, 1.5}, {0.001, -0.25}},
         {}},
        {"semicolons under a one-word header",
         "Time\r\n0;1,5;2\r\n0,001;-0,25;3\r\n",
         Problem::none,
         {{0, 1.5}, {0.001, -0.25}},
         {{0, 2}, {0.001, 3}}},
        {"tabs under a header of commas",
         "Time (s),CH1 (V)\n0.5\t1\n1.5\t2\n",
         Problem::none,
         {{0.5, 1}, {1.5, 2}},
         {}},
        {"UTF-16, little-endian",
         utf16(u"Zeit;CH1\r\n0;1,5\r\n0,001;-0,25\r\n", false),
         Problem::none,
         {{0, 1.5}, {0.001, -0.25}},
         {}},
        {"UTF-16, big-endian",
         utf16(u"t,v\n0,1\n0.5,2", true),
         Problem::none,
         {{0, 1}, {0.5, 2}},
         {}},
        {"UTF-16 with times that fall",
         utf16(u"t,v\n0,1\n0.5,2\n0.4,3\n", false),
         Problem::timesNotIncreasing,
         {},
         {},
         0,
         4},
        {"quoted fields, byte-order mark, blank lines",
         "\xEF\xBB\xBF\"Time, s\",\"V\"\n\n"
         "\"0\",\"1,5\"\n  0.5 , 2 \n",
         Problem::none,
         {{0, 1.5}, {0.5, 2}},
         {}},
        {"bad rows and missing values",
         "time,a,b\n0,1,2\nabc,def\n0.1,x,3\n\n0.2,null,\n0.3,inf,nan\n0.4,4,4,99\n",
         Problem::none,
         {{0, 1}, {0.4, 4}},
         {{0, 2}, {0.1, 3}, {0.4, 4}},
         1},
        {"negative times", "-0.002,1\n-0.001,2\n", Problem::none, {{-0.002, 1}, {-0.001, 2}}, {}},
        {"decreasing times",
         "t,v\n0,1\n0.002,1\n0.001,1\n",
         Problem::timesNotIncreasing,
         {},
         {},
         0,
         4},
        {"a repeated time", "0,1\r\n\r\n0,2\r\n", Problem::timesNotIncreasing, {}, {}, 0, 3},
        {"empty", "", Problem::noNumbers, {}, {}},
        {"a header only", "Time (s),CH1 (V),CH2 (V)\r\n", Problem::noNumbers, {}, {}},
        {"times without volts", "0\n1\n2,null\n", Problem::noNumbers, {}, {}},
        {"words", "hello world\nno numbers here\n", Problem::noNumbers, {}, {}, 1},
        // Cut files: refused whole rather than read in part.
        {"the last row cut short", "t,a,b\n0,1,2\n0.1,1.5", Problem::cut, {}, {}, 0, 3},
        {"a number cut off at the end", "0,1\n0.1,2\n0.2,1.5e", Problem::cut, {}, {}, 0, 3},
        {"a sign cut off at the end", "0;1\n0,1;-", Problem::cut, {}, {}, 0, 2},
        {"rows lost in the middle",
         "0,1,2\n0.1,1.5,2.5\n0.2,1.79\n0.4,2.1,3.1\n", // from inside row 3 to inside row 4
         Problem::cut,
         {},
         {},
         0,
         3},
        {"a short row after a header and a skipped row",
         "t,a,b\nx,y\n0,1,2\n0.1,1\n",
         Problem::cut,
         {},
         {},
         0,
         4},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceCsv read = readReferenceCsv(c.text);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.trace.channels[0], c.ch1);
        EXPECT_EQ(read.trace.channels[1], c.ch2);
        EXPECT_EQ(read.skippedRows, c.skippedRows);
        EXPECT_EQ(read.line, c.line);
    }
}

// A slot is stored in the export's layout and reads back as the same trace, to the bit.
TEST(ReferenceCsv, StoredTextIsTheExportLayoutAndReadsBackTheSame) {
    ReferenceTrace trace;
    trace.channels[0] = {{0, 1.0}, {4e-5, 0.1 + 0.2}, {8e-5, -1e-7}};
    trace.channels[1] = {{4e-5, 2.5}, {1.2e-4, -3.0}};
    const QByteArray text = referenceCsvText(trace);
    EXPECT_EQ(text, QByteArray("Time (s),CH1 (V),CH2 (V)\r\n"
                               "0.0,1.0,null\r\n"
                               "0.00004,0.30000000000000004,2.5\r\n"
                               "0.00008,-1e-7,null\r\n"
                               "0.00012,null,-3.0"));
    const ReferenceCsv back = readReferenceCsv(text);
    EXPECT_EQ(back.problem, Problem::none);
    EXPECT_EQ(back.trace, trace);
    EXPECT_EQ(trace.startTime(), 0.0);
}

} // namespace
} // namespace vesk
