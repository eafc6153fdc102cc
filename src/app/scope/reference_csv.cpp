#include "scope/reference_csv.h"

#include "scope/csv_export.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace vesk {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// The number a field holds, or none. Quotes around it are dropped, and a comma is a decimal point
// when there is no point (spreadsheets set to a decimal comma write "0,5" in quotes or between
// semicolons).
std::optional<double> numberIn(QByteArrayView field) {
    field = trimmed(field);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = trimmed(field.sliced(1, field.size() - 2));
    if (!field.isEmpty() && field.front() == '+')
        field = field.sliced(1);
    // Longer than any double's shortest text with room to spare: not a number.
    constexpr qsizetype longest = 64;
    if (field.isEmpty() || field.size() > longest)
        return std::nullopt;
    char text[longest];
    std::copy(field.begin(), field.end(), text);
    const auto end = text + field.size();
    if (std::find(text, end, '.') == end)
        std::replace(text, end, ',', '.');
    double value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The first three fields of a line, and in `count` how many fields the line has; a separator
// inside double quotes belongs to its field.
std::array<QByteArrayView, 3> fieldsOf(QByteArrayView line, char separator, int& count) {
    std::array<QByteArrayView, 3> fields;
    count = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (line[i] == separator && !quoted)) {
            if (count < 3)
                fields[static_cast<std::size_t>(count)] = line.sliced(start, i - start);
            ++count;
            start = i + 1;
        }
    }
    return fields;
}

// A field that begins as a number does but is none: the end of a number cut off ("1.5e", "-").
bool isCutNumber(QByteArrayView field) {
    field = trimmed(field);
    if (field.startsWith('"'))
        field = field.sliced(1);
    if (field.isEmpty() || numberIn(field))
        return false;
    const char c = field.front();
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

char separatorOf(QByteArrayView line) {
    for (char candidate : {';', ',', '\t'})
        if (line.contains(candidate))
            return candidate;
    return ',';
}

} // namespace

double ReferenceTrace::startTime() const {
    const bool has1 = !channels[0].empty();
    const bool has2 = !channels[1].empty();
    if (has1 && has2)
        return std::min(channels[0].front().x(), channels[1].front().x());
    return has1 ? channels[0].front().x() : has2 ? channels[1].front().x() : 0.0;
}

ReferenceCsv readReferenceCsv(QByteArrayView bytes) {
    // Spreadsheets that save "Unicode text" write UTF-16 behind a byte-order mark; the numbers
    // are read from it as UTF-8.
    QByteArray converted;
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        const QByteArrayView mark = encoding == QStringConverter::Utf16LE
                                        ? QByteArrayView("\xFF\xFE", 2)
                                        : QByteArrayView("\xFE\xFF", 2);
        if (bytes.startsWith(mark)) {
            QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
            converted = QString(decode(bytes.sliced(2))).toUtf8();
            bytes = converted;
            break;
        }
    }
    ReferenceCsv out;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    bool first = true; // the first line that is not blank, the only one that may be a header
    std::optional<char> separator;
    std::optional<double> lastTime;
    std::optional<int> rowFields; // the fields of the first row with a time
    int lineNumber = 0;
    const auto refuse = [&](ReferenceCsv::Problem problem) {
        out.problem = problem;
        out.line = lineNumber;
        out.trace = {};
        out.skippedRows = 0;
        return out;
    };
    while (!bytes.isEmpty()) {
        ++lineNumber;
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView line = trimmed(end < 0 ? bytes : bytes.first(end));
        bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
        if (line.isEmpty())
            continue;
        const bool header = std::exchange(first, false);
        // The separator is the first data row's: a header may be one word, or written with
        // other separators than the rows below it.
        const char lineSeparator = separator.value_or(separatorOf(line));
        int count = 0;
        const auto fields = fieldsOf(line, lineSeparator, count);
        if (end < 0 && std::any_of(fields.begin(), fields.begin() + std::min(count, 3),
                                   [](QByteArrayView f) { return isCutNumber(f); }))
            return refuse(ReferenceCsv::Problem::cut);
        const std::optional<double> time = numberIn(fields[0]);
        if (!time) {
            if (!header)
                ++out.skippedRows;
            continue;
        }
        separator = lineSeparator;
        if (rowFields && count < *rowFields)
            return refuse(ReferenceCsv::Problem::cut);
        if (!rowFields)
            rowFields = count;
        if (lastTime && *time <= *lastTime)
            return refuse(ReferenceCsv::Problem::timesNotIncreasing);
        lastTime = time;
        for (int channel = 0; channel < 2 && channel + 1 < count; ++channel)
            if (const auto volts = numberIn(fields[static_cast<std::size_t>(channel + 1)]))
                out.trace.channels[static_cast<std::size_t>(channel)].emplace_back(*time, *volts);
    }
    if (out.trace.isEmpty())
        out.problem = ReferenceCsv::Problem::noNumbers;
    return out;
}

QByteArray referenceCsvText(const ReferenceTrace& trace) {
    CsvDocument doc;
    doc.header = {QStringLiteral("Time (s)"), QStringLiteral("CH1 (V)"), QStringLiteral("CH2 (V)")};
    const PointList& a = trace.channels[0];
    const PointList& b = trace.channels[1];
    std::size_t i = 0;
    std::size_t j = 0;
    // Both channels on one time column: a time that only one of them has leaves the other null.
    while (i < a.size() || j < b.size()) {
        const bool fromA = i < a.size() && (j == b.size() || a[i].x() <= b[j].x());
        const bool fromB = j < b.size() && (i == a.size() || b[j].x() <= a[i].x());
        CsvRow row{fromA ? a[i].x() : b[j].x(), std::nullopt, std::nullopt};
        if (fromA)
            row[1] = a[i++].y();
        if (fromB)
            row[2] = b[j++].y();
        doc.rows.push_back(row);
    }
    return toCsvText(doc).toUtf8();
}

} // namespace vesk
