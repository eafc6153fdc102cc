#pragma once

// The CSV files of reference traces: read from the program's own trace export or from any CSV
// whose first column is time in seconds and whose next two are CH1 and CH2 in volts, and written
// in the export's layout for the held traces kept between runs.

#include "signal/point_list.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace vesk {

// A trace kept for comparison: per channel (CH1, CH2) its points as (seconds, volts) with the
// times rising; a channel the reference does not have is empty.
struct ReferenceTrace {
    std::array<PointList, 2> channels;

    bool isEmpty() const { return channels[0].empty() && channels[1].empty(); }
    // The earliest time of either channel (0 for an empty trace).
    double startTime() const;
    bool operator==(const ReferenceTrace&) const = default;
};

struct ReferenceCsv {
    enum class Problem { none, noNumbers, timesNotIncreasing, cut };
    ReferenceTrace trace;
    Problem problem = Problem::none;
    // timesNotIncreasing: the line (from 1) whose time is not above the last; cut: the line that
    // shows the file to be cut
    int line = 0;
    int skippedRows = 0; // rows without a time (a header on the first line is not counted)
};

// Text is UTF-8 (with or without a byte-order mark) or UTF-16 behind its byte-order mark. Fields
// are separated by semicolons when the first row with a time has one (then a decimal comma is
// read as a point), else by commas, else by tabs; a header above it may use other separators or
// none. A value that is not a number (null, empty, words) is missing; a row whose time is not a
// number is skipped; columns after the third are ignored.
// A file that was cut is refused rather than read in part: no row with a time has fewer fields
// than the first one (spreadsheets and the export write every field of every row, null or empty
// for a missing value, so a shorter row lost its end: the last row of a file cut short, or the
// first half of a row joined to what follows a gap in the middle), and the last line, when no
// line break ends it, holds no number cut off before its end ("1.5e", "-"). Whole rows lost
// between two line breaks leave nothing to tell them by: a step in time is a CSV's own business.
ReferenceCsv readReferenceCsv(QByteArrayView bytes);

// The export's layout: header "Time (s),CH1 (V),CH2 (V)", rows joined by CR LF, numbers that read
// back as the same doubles, null for a missing value. readReferenceCsv gives the trace back.
QByteArray referenceCsvText(const ReferenceTrace& trace);

} // namespace vesk
