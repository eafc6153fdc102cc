#pragma once

// The reference slots R1 and R2 of the oscilloscope's time display: a held trace kept for
// comparison with later ones, or a trace loaded from a CSV file. Each slot is shown, hidden or
// cleared, and kept between runs as a CSV file in the program's data folder: a held trace in the
// export's layout, a loaded file as its own text.

#include "scope/reference_csv.h"
#include "scope/scope_types.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

class Presenter;

inline constexpr int referenceSlotCount = 2;

struct ReferenceSlot {
    std::optional<ReferenceTrace> trace;
    bool shown = true;
    // The trace's time at the chart's left edge, in seconds: where it was placed when it was
    // taken, kept while later frames come and go.
    double start = 0;
};

// What a view draws of the references: both slots, and a count of their changes so that the view
// can cache what it drew of them.
struct ReferenceSlots {
    std::array<ReferenceSlot, referenceSlotCount> entries;
    std::uint64_t serial = 0;
};

// A choice of the chart's reference menu: what to do with which slot (0: R1, 1: R2).
struct ReferenceCommand {
    enum class Kind { keep, load, show, hide, clear };
    Kind kind = Kind::keep;
    int slot = 0;
    bool operator==(const ReferenceCommand&) const = default;
};

struct ReferenceMenuEntry {
    QString text;
    ReferenceCommand command;
    bool enabled = true;
    QString submenu; // the entry sits in the submenu of this title (empty: in the menu itself)
    bool separatorBefore = false;
    bool operator==(const ReferenceMenuEntry&) const = default;
};

class ReferenceTraces : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    // Keeps from the oscilloscope's state record (which outlives this); takes the slots stored by
    // an earlier run from the program's data folder.
    ReferenceTraces(Presenter& presenter, const ScopeState& scope, QObject* parent = nullptr);

    static QString slotName(int slot); // "R1", "R2"
    const ReferenceSlots& all() const { return slots_; }
    const ReferenceSlot& slot(int slot) const {
        return slots_.entries.at(static_cast<std::size_t>(slot));
    }

    // A trace is held (paused, as a single shot ends too) and can be kept.
    bool canKeep() const;
    std::vector<ReferenceMenuEntry> menu() const;
    void run(const ReferenceCommand& command);

    // The shown channels of the held trace, their first sample at time 0 and at the left edge.
    // A slot that holds a reference is replaced only when the user confirms it.
    QCoro::Task<> keep(int slot);
    // A CSV file the user picks; a file that cannot be used leaves the slot as it was and says why.
    // Its time 0 is the first sample of the frame shown (the CSV export's rows start there), so
    // the export of a frame lies on that frame; without a frame its first time is at the left
    // edge.
    QCoro::Task<> loadFromFile(int slot);
    void setShown(int slot, bool shown);
    void clear(int slot);
    // The slot as a session kept it (an empty one cleared), kept for the next start as well.
    void putKept(int slot, const ReferenceSlot& kept);

    // Where the slot is kept between runs (empty without a data folder).
    static QString storedPath(int slot);

signals:
    void changed();

private:
    // Takes the slots stored by an earlier run, read as a file the user loads is (within its
    // limit, a cut file refused); a stored file that cannot be used is told about once a run.
    void restore();
    // The bytes of a reference file, at most maxFileBytes; none, with `why` (after "Reference R1
    // not loaded: "), when it cannot be read or is larger.
    static std::optional<QByteArray> readFileWithinLimit(const QString& path, QString& why);
    // Why a reference file's text gives no trace (empty when it gives one).
    static QString unusable(const ReferenceCsv& csv, const QString& fileName);
    // Fills the slot, shows it and stores `stored`, the text the next start reads it from;
    // false when there was nothing to keep or it could not be stored (the user was told).
    bool put(int slot, ReferenceTrace trace, double start, const QByteArray& stored);
    void storeShown(int slot);
    void notice(const QString& text);

    Presenter& presenter_;
    const ScopeState& scope_;
    ReferenceSlots slots_;
};

// Where the time display draws a reference channel: x in the window's sample positions (the
// reference's start at 0, one position every secondsPerPosition), y in divisions with the
// channel's scale and offset (within 1000 divisions either way). Only what lies in the window is
// kept: a line that runs on past an edge ends there, where it crosses it; where more than two
// points fall into one of `columns` equal columns across the window, only the lowest and the
// highest of that column are kept.
PointList placeReference(const PointList& points, double start, double secondsPerPosition,
                         int scaleIndex, double offset, int columns);
// The two halves of placeReference. What lies in the window, x in sample positions and y still in
// volts: it stays the same while only the channel's scale or offset changes, so a view can keep
// it instead of walking a long file's points on every change.
PointList windowReference(const PointList& points, double start, double secondsPerPosition,
                          int columns);
// Those points in divisions with the channel's scale and offset.
PointList placeWindowed(const PointList& windowed, int scaleIndex, double offset);

} // namespace vesk
