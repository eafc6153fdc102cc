#include "scope/reference_traces.h"

#include "common/debug_log.h"
#include "common/save_file.h"
#include "platform/services.h"
#include "scope/measurements.h"
#include "settings/theme_manager.h"
#include "shell/presenter.h"
#include "signal/display_geometry.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const Remembered<bool>& shownFlag(int slot) {
    auto& store = ThemeManager::instance();
    return slot == 0 ? store.referenceR1Shown : store.referenceR2Shown;
}

const Remembered<double>& startOf(int slot) {
    auto& store = ThemeManager::instance();
    return slot == 0 ? store.referenceR1Start : store.referenceR2Start;
}

} // namespace

ReferenceTraces::ReferenceTraces(Presenter& presenter, const ScopeState& scope, QObject* parent)
    : QObject(parent), presenter_(presenter), scope_(scope) {
    restore();
}

QString ReferenceTraces::slotName(int slot) {
    return QStringLiteral("R%1").arg(slot + 1);
}

QString ReferenceTraces::storedPath(int slot) {
    const QString dir = platform::Registry::instance().directories().appDataDir();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/reference_r%1.csv").arg(slot + 1);
}

void ReferenceTraces::restore() {
    // The slots are taken again with every oscilloscope screen (every connection); a stored file
    // that cannot be used stays so until its slot is filled again, and what is wrong with it is
    // told once a run.
    static QSet<QString> told;
    for (int slot = 0; slot < referenceSlotCount; ++slot) {
        ReferenceSlot& s = slots_.entries[static_cast<std::size_t>(slot)];
        s.shown = shownFlag(slot).get().value_or(true);
        const QString path = storedPath(slot);
        if (path.isEmpty() || !QFile::exists(path))
            continue;
        // Stored files are what was loaded (within the loader's limit) or a held frame's text,
        // so a larger one is not the program's own and is not read at all.
        QString why;
        const std::optional<QByteArray> bytes = readFileWithinLimit(path, why);
        ReferenceCsv csv = bytes ? readReferenceCsv(*bytes) : ReferenceCsv();
        if (bytes)
            why = unusable(csv, QFileInfo(path).fileName());
        if (!why.isEmpty()) {
            debugLog(QStringLiteral("References: %1 is not a usable reference; %2 starts empty")
                         .arg(path, slotName(slot)));
            const QString what = path + QLatin1Char('\n') + why;
            if (!told.contains(what)) {
                told.insert(what);
                notice(
                    tr("Reference %1 of the last run not restored: %2").arg(slotName(slot), why));
            }
            continue;
        }
        // Slots stored before their place was kept had their first time at the left edge.
        // A stored place that is no number (a damaged file) is not used.
        const std::optional<double> start = startOf(slot).get();
        s.start = start && std::isfinite(*start) ? *start : csv.trace.startTime();
        s.trace = std::move(csv.trace);
    }
}

std::optional<QByteArray> ReferenceTraces::readFileWithinLimit(const QString& path, QString& why) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    const QString tooLarge = tr("%1 is larger than 4 MiB").arg(name);
    const auto unreadable = [&] {
        return tr("%1 cannot be read (%2)").arg(name, file.errorString());
    };
    if (!file.open(QIODevice::ReadOnly)) {
        why = unreadable();
        return std::nullopt;
    }
    if (file.size() > maxFileBytes) {
        why = tooLarge;
        return std::nullopt;
    }
    // At most one byte past the limit: a pipe or a growing file has no size to go by.
    QByteArray bytes = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        why = unreadable();
        return std::nullopt;
    }
    if (bytes.size() > maxFileBytes) {
        why = tooLarge;
        return std::nullopt;
    }
    return bytes;
}

QString ReferenceTraces::unusable(const ReferenceCsv& csv, const QString& fileName) {
    switch (csv.problem) {
    case ReferenceCsv::Problem::noNumbers:
        return tr("%1 holds no numbers").arg(fileName);
    case ReferenceCsv::Problem::timesNotIncreasing:
        return tr("the times in %1 do not increase (line %2)")
            .arg(fileName, QString::number(csv.line));
    case ReferenceCsv::Problem::cut:
        return tr("%1 is cut off (line %2)").arg(fileName, QString::number(csv.line));
    case ReferenceCsv::Problem::none:
        break;
    }
    return {};
}

bool ReferenceTraces::canKeep() const {
    if (scope_.fetchMode != FetchMode::pause)
        return false;
    return (scope_.showsChannel(1) && !scope_.ch1Trace.empty()) ||
           (scope_.showsChannel(2) && !scope_.ch2Trace.empty());
}

std::vector<ReferenceMenuEntry> ReferenceTraces::menu() const {
    std::vector<ReferenceMenuEntry> entries;
    using Kind = ReferenceCommand::Kind;
    const auto add = [&](QString text, Kind kind, int slot) -> ReferenceMenuEntry& {
        ReferenceMenuEntry& entry = entries.emplace_back();
        entry.text = std::move(text);
        entry.command = {kind, slot};
        return entry;
    };
    const bool held = canKeep();
    for (int slot = 0; slot < referenceSlotCount; ++slot)
        add(tr("Keep as reference %1").arg(slotName(slot)), Kind::keep, slot).enabled = held;
    for (int slot = 0; slot < referenceSlotCount; ++slot)
        add(slotName(slot), Kind::load, slot).submenu = tr("Load reference from file\u2026");
    bool first = true;
    for (int slot = 0; slot < referenceSlotCount; ++slot) {
        const ReferenceSlot& s = slots_.entries[static_cast<std::size_t>(slot)];
        if (!s.trace)
            continue;
        add((s.shown ? tr("Hide %1") : tr("Show %1")).arg(slotName(slot)),
            s.shown ? Kind::hide : Kind::show, slot)
            .separatorBefore = first;
        add(tr("Clear %1").arg(slotName(slot)), Kind::clear, slot);
        first = false;
    }
    return entries;
}

void ReferenceTraces::run(const ReferenceCommand& command) {
    if (command.slot < 0 || command.slot >= referenceSlotCount)
        return;
    switch (command.kind) {
    case ReferenceCommand::Kind::keep:
        keep(command.slot);
        break;
    case ReferenceCommand::Kind::load:
        loadFromFile(command.slot);
        break;
    case ReferenceCommand::Kind::show:
        setShown(command.slot, true);
        break;
    case ReferenceCommand::Kind::hide:
        setShown(command.slot, false);
        break;
    case ReferenceCommand::Kind::clear:
        clear(command.slot);
        break;
    }
}

QCoro::Task<> ReferenceTraces::keep(int slot) {
    if (!canKeep())
        co_return;
    // The held window's samples are one tenth of its time base apart, as the cursors and the CSV
    // export count them; its first sample is the reference's start.
    const double perPosition = timePerDivision(scope_.capture.timebaseIndex) / 10;
    ReferenceTrace trace;
    for (int channel : {1, 2}) {
        if (!scope_.showsChannel(channel))
            continue;
        PointList& out = trace.channels[static_cast<std::size_t>(channel - 1)];
        for (const QPointF& v : channel == 1 ? scope_.ch1Trace : scope_.ch2Trace)
            out.emplace_back(v.x() * perPosition, v.y());
    }
    if (this->slot(slot).trace) {
        // The trace in the slot is gone for good once replaced (a kept one exists nowhere else).
        QPointer<ReferenceTraces> self(this);
        const QString name = slotName(slot);
        auto asking = presenter_.confirm(
            tr("Replace %1?").arg(name),
            tr("%1 already holds a reference. The held trace takes its place, also for the next "
               "start.")
                .arg(name),
            tr("Replace"), tr("Cancel"), ConfirmStyle::destructive);
        const bool replace = co_await std::move(asking);
        if (!self || !replace)
            co_return;
    }
    const QByteArray stored = referenceCsvText(trace);
    if (put(slot, std::move(trace), 0, stored))
        notice(tr("Kept as reference %1").arg(slotName(slot)));
}

QCoro::Task<> ReferenceTraces::loadFromFile(int slot) {
    QPointer<ReferenceTraces> self(this);
    const QString title = tr("Load reference %1").arg(slotName(slot));
    const QStringList extensions{QStringLiteral("csv"), QStringLiteral("txt")};
    auto choosing =
        platform::Registry::instance().fileDialogs().openFileLocation(title, extensions);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!self || !path)
        co_return;
    const QString name = QFileInfo(*path).fileName();
    const QString slotShown = slotName(slot);
    QString why;
    const std::optional<QByteArray> bytes = readFileWithinLimit(*path, why);
    ReferenceCsv csv = bytes ? readReferenceCsv(*bytes) : ReferenceCsv();
    if (bytes)
        why = unusable(csv, name);
    if (!why.isEmpty()) {
        notice(tr("Reference %1 not loaded: %2").arg(slotShown, why));
        co_return;
    }
    // The window's first sample lies that far into the frame (a tenth of its time base apart).
    const double start =
        scope_.hasFrame()
            ? scope_.windowStart * (timePerDivision(scope_.capture.timebaseIndex) / 10)
            : csv.trace.startTime();
    // The file's own text is what the next start reads: within the limit, as it was read now
    // (written out again in the export's layout, it could be several times longer).
    if (!put(slot, std::move(csv.trace), start, *bytes))
        co_return;
    if (csv.skippedRows == 0)
        notice(tr("Loaded %1 as reference %2").arg(name, slotShown));
    else if (csv.skippedRows == 1)
        notice(tr("Loaded %1 as reference %2 (1 row without a time skipped)").arg(name, slotShown));
    else
        notice(tr("Loaded %1 as reference %2 (%3 rows without a time skipped)")
                   .arg(name, slotShown, QString::number(csv.skippedRows)));
}

bool ReferenceTraces::put(int slot, ReferenceTrace trace, double start, const QByteArray& stored) {
    if (trace.isEmpty())
        return false;
    ReferenceSlot& s = slots_.entries[static_cast<std::size_t>(slot)];
    s.trace = std::move(trace);
    s.shown = true;
    s.start = start;
    ++slots_.serial;
    emit changed();
    storeShown(slot);
    // A trace whose first time is at the left edge (every kept one) needs no word either.
    if (!(start == s.trace->startTime() ? startOf(slot).remove() : startOf(slot).set(start)))
        debugLog(QStringLiteral("References: could not store where %1 starts").arg(slotName(slot)));
    // Shown in any case; only the next start would miss it.
    const QString path = storedPath(slot);
    const std::optional<QString> error = path.isEmpty()
                                             ? std::optional<QString>(tr("no data folder"))
                                             : writeFileAtomically(path, stored);
    if (!error)
        return true;
    const QString reason = *error;
    debugLog(
        QStringLiteral("References: cannot store %1 in %2: %3").arg(slotName(slot), path, reason));
    notice(tr("Reference %1 is shown but not kept for the next start: %2")
               .arg(slotName(slot), reason));
    return false;
}

void ReferenceTraces::putKept(int slot, const ReferenceSlot& kept) {
    if (!kept.trace || kept.trace->isEmpty()) {
        clear(slot);
        return;
    }
    put(slot, *kept.trace, kept.start, referenceCsvText(*kept.trace));
    setShown(slot, kept.shown);
}

void ReferenceTraces::setShown(int slot, bool shown) {
    ReferenceSlot& s = slots_.entries[static_cast<std::size_t>(slot)];
    if (!s.trace || s.shown == shown)
        return;
    s.shown = shown;
    ++slots_.serial;
    emit changed();
    storeShown(slot);
}

void ReferenceTraces::clear(int slot) {
    ReferenceSlot& s = slots_.entries[static_cast<std::size_t>(slot)];
    if (!s.trace)
        return;
    s.trace.reset();
    s.shown = true;
    s.start = 0;
    ++slots_.serial;
    emit changed();
    storeShown(slot);
    startOf(slot).remove();
    const QString path = storedPath(slot);
    QFile file(path);
    if (!path.isEmpty() && file.exists() && !file.remove()) {
        debugLog(QStringLiteral("References: cannot remove %1: %2").arg(path, file.errorString()));
        notice(tr("Reference %1 is cleared but comes back at the next start: %2")
                   .arg(slotName(slot), file.errorString()));
    }
}

void ReferenceTraces::storeShown(int slot) {
    // Shown is how a slot starts; only a hidden one needs a word.
    const bool stored = slots_.entries[static_cast<std::size_t>(slot)].shown
                            ? shownFlag(slot).remove()
                            : shownFlag(slot).set(false);
    if (!stored)
        debugLog(
            QStringLiteral("References: could not store whether %1 is shown").arg(slotName(slot)));
}

void ReferenceTraces::notice(const QString& text) {
    presenter_.showNotice(text);
}

PointList placeReference(const PointList& points, double start, double secondsPerPosition,
                         int scaleIndex, double offset, int columns) {
    return placeWindowed(windowReference(points, start, secondsPerPosition, columns), scaleIndex,
                         offset);
}

PointList windowReference(const PointList& points, double start, double secondsPerPosition,
                          int columns) {
    PointList out;
    if (points.empty() || !(secondsPerPosition > 0) || columns < 1)
        return out;
    constexpr double last = DisplayGeometry::lastSample;
    const double end = start + last * secondsPerPosition;
    const auto place = [&](double time, double volts) {
        out.emplace_back((time - start) / secondsPerPosition, volts);
    };
    // Where the line between two points crosses a time.
    const auto placeBetween = [&](const QPointF& a, const QPointF& b, double time) {
        place(time, a.y() + (b.y() - a.y()) * ((time - a.x()) / (b.x() - a.x())));
    };
    const auto first = std::lower_bound(points.begin(), points.end(), start,
                                        [](const QPointF& p, double t) { return p.x() < t; });
    const auto stop = std::upper_bound(points.begin(), points.end(), end,
                                       [](double t, const QPointF& p) { return t < p.x(); });
    if (first != points.begin() && first != points.end() && first->x() > start)
        placeBetween(*(first - 1), *first, start);
    const auto inside = static_cast<std::size_t>(stop - first);
    if (inside <= 2 * static_cast<std::size_t>(columns)) {
        out.reserve(inside + 2);
        for (auto it = first; it != stop; ++it)
            place(it->x(), it->y());
    } else {
        out.reserve(2 * static_cast<std::size_t>(columns) + 2);
        // Per column the lowest and the highest point, in the order they come: the line's
        // vertical extent in each column is kept, and the points' x still rises. A scale and an
        // offset keep the order of volts, so the same points are the lowest and highest in
        // divisions.
        const double perColumn = columns / (end - start);
        const auto columnOf = [&](const QPointF& p) {
            return std::min(static_cast<int>((p.x() - start) * perColumn), columns - 1);
        };
        auto it = first;
        while (it != stop) {
            const int column = columnOf(*it);
            auto low = it;
            auto high = it;
            for (++it; it != stop && columnOf(*it) == column; ++it) {
                if (it->y() < low->y())
                    low = it;
                if (it->y() > high->y())
                    high = it;
            }
            const auto earlier = std::min(low, high);
            const auto later = std::max(low, high);
            place(earlier->x(), earlier->y());
            if (later != earlier)
                place(later->x(), later->y());
        }
    }
    if (stop != points.end() && stop != points.begin() && (stop - 1)->x() < end)
        placeBetween(*(stop - 1), *stop, end);
    return out;
}

PointList placeWindowed(const PointList& windowed, int scaleIndex, double offset) {
    // Far beyond the display, yet small enough that a wild value still draws as a steep line.
    constexpr double farthest = 1000;
    PointList out;
    out.reserve(windowed.size());
    for (const QPointF& v : windowed)
        out.emplace_back(
            v.x(), std::clamp(voltsToDivisions(v.y(), scaleIndex, offset), -farthest, farthest));
    return out;
}

} // namespace vesk
