/*
 * Gathers the state of the scope, the generator, the references and the kept frames into one
 * Session value, and puts such a value back in their place. Saving runs save(), current(),
 * sessionFileBytes() and the save dialog; opening runs readFile(), readSessionFile(), open() and
 * show(), and with a device open() then goes on to the settings and sendSlots(). The kept frames,
 * the note, the last sweep and the device's identity are the state both directions share. The
 * coroutines can outlive the keeper while a dialog or the device is awaited, so each takes a
 * QPointer to it first and tests that before touching a member again.
 */
#include "session/session_keeper.h"

#include "common/debug_log.h"
#include "generator/generator_controller.h"
#include "platform/services.h"
#include "scope/reference_traces.h"
#include "scope/scope_screen_state.h"
#include "shell/presenter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>

#include <map>

namespace vesk {

// The scope is the QObject parent and so deletes the keeper. The generator and the references have
// lifetimes of their own, hence the QPointers and the tests before their use. lastSweep may be
// null; otherwise it is the place both current() and show() use for the sweep.
SessionKeeper::SessionKeeper(const ScreenContext& context, ScopeScreenState& scope,
                             GeneratorController& generator, ReferenceTraces& references,
                             bool connected, LastSweep lastSweep)
    : QObject(&scope), context_(context), scope_(&scope), generator_(&generator),
      references_(&references), connected_(connected), lastSweep_(std::move(lastSweep)) {}

ScopeSaveEntries SessionKeeper::entries() {
    // The actions are stored by the caller and may be triggered after the keeper is gone; through
    // the guarded pointer they then do nothing.
    QPointer<SessionKeeper> self(this);
    // Takes void methods without arguments only. The coroutines return a task and stepKeptFrames()
    // needs a direction, so those have lambdas of their own.
    const auto run = [self](void (SessionKeeper::*operation)()) {
        return [self, operation] {
            if (self)
                (self->*operation)();
        };
    };
    const auto step = [self](int direction) {
        return [self, direction] {
            if (self)
                self->stepKeptFrames(direction);
        };
    };
    return {
        {tr("Save session…"), QStringLiteral("Ctrl+Alt+S"),
         [self] {
             // The returned task is dropped: the coroutine has already started and goes on by
             // itself after its first wait.
             if (self)
                 self->save();
         },
         false},
        {tr("Open session…"), QStringLiteral("Ctrl+O"),
         [self] {
             if (self)
                 self->openFromFile();
         },
         false},
        {tr("Keep the held trace in the session"), QStringLiteral("K"),
         run(&SessionKeeper::keepHeldFrame), true, true},
        // Offered at any time: each says why it does nothing, rather than a key that stays mute.
        {tr("Earlier kept trace"), QStringLiteral("PgUp"), step(-1), false},
        {tr("Later kept trace"), QStringLiteral("PgDown"), step(+1), false},
        {tr("Remove the trace shown from the session"), QStringLiteral("Del"),
         run(&SessionKeeper::removeShownFrame), false},
        {tr("Session note…"), QStringLiteral("N"),
         [self] {
             if (self)
                 self->editNote();
         },
         false},
    };
}

namespace {

// Copies the raw converter counts together with their capture settings, so the frame stays valid
// when the screen moves on. It does not check that there is a frame: callers do that first.
SessionFrame frameOf(const ScopeState& s) {
    SessionFrame f;
    f.ch1.assign(s.ch1Raw.begin(), s.ch1Raw.end());
    f.ch2.assign(s.ch2Raw.begin(), s.ch2Raw.end());
    f.capture = s.capture;
    return f;
}

QString textField(const QJsonObject& status, const char* key) {
    const QJsonValue v = status.value(QLatin1String(key));
    // A missing key gives an undefined value and a number is not converted; both come back as an
    // empty string, which a session reads as unknown.
    return v.isString() ? v.toString() : QString();
}

} // namespace

Session SessionKeeper::current() const {
    Session s;
    // With one of the three gone the result is a default session, not a partly filled one.
    if (!scope_ || !generator_ || !references_)
        return s;
    const ScopeState& st = scope_->state();
    s.scope = scopeSettingsOf(st);
    s.generator = generator_->settings();
    for (int slot = 0; slot < arbitrarySlotCount; ++slot)
        s.arbitrarySlots[static_cast<std::size_t>(slot)] = generator_->cachedSlot(slot);
    // The test here is hasFrame(), while heldFrame() asks holdsFrame(); the two conditions are
    // separate, so changing one does not change what the other lets through.
    if (st.hasFrame())
        s.held = frameOf(st);
    // Slots without a trace stay empty in the session. Session::references has two entries, so
    // referenceSlotCount must not grow beyond that without it.
    for (int slot = 0; slot < referenceSlotCount; ++slot) {
        const ReferenceSlot& r = references_->slot(slot);
        if (r.trace)
            s.references[static_cast<std::size_t>(slot)] =
                SessionReference{*r.trace, r.shown, r.start};
    }
    s.earlier = kept_.frames();
    s.note = note_;
    if (lastSweep_)
        s.sweep = *lastSweep_;
    // A live device names itself; offline the address is the one show() took from the opened
    // session. Serial and firmware come from the last status read or from that session.
    s.deviceAddress = connected_ ? scope_->device()->address() : address_;
    s.deviceSerial = serial_;
    s.deviceFirmware = firmware_;
    s.savedAt = QDateTime::currentDateTimeUtc();
    return s;
}

void SessionKeeper::show(const Session& session) {
    if (!scope_ || !generator_ || !references_)
        return;
    // Starts from a copy of the present state, so that whatever ScopeSettings does not cover is
    // carried over unchanged.
    ScopeState kept = scope_->state();
    applyScopeSettings(session.scope, kept);
    // Stands in for a missing held frame with empty channels and default capture settings. It is a
    // named object because frame refers to it until showKept() is called.
    const SessionFrame none;
    const SessionFrame& frame = session.held ? *session.held : none;
    scope_->showKept(std::move(kept), frame.ch1, frame.ch2, frame.capture);
    // Only known slots get an entry: a session with slots 0 and 2 gives a map with the keys 0 and
    // 2.
    std::map<int, std::vector<int>> cached;
    for (int slot = 0; slot < arbitrarySlotCount; ++slot)
        if (const auto& samples = session.arbitrarySlots[static_cast<std::size_t>(slot)])
            cached[slot] = *samples;
    generator_->showKept(session.generator, cached);
    // Each slot is put, also an empty one, so that a reference from before does not remain beside
    // the session's.
    for (int slot = 0; slot < referenceSlotCount; ++slot) {
        ReferenceSlot keptSlot;
        if (const auto& r = session.references[static_cast<std::size_t>(slot)])
            keptSlot = ReferenceSlot{r->trace, r->shown, r->start};
        references_->putKept(slot, keptSlot);
    }
    kept_.replace(session.earlier);
    note_ = session.note;
    if (!note_.isEmpty())
        context_.presenter.showNotice(tr("Note: %1").arg(note_));
    // A session without a sweep clears the stored one, so a later save does not mix in a sweep
    // from another measurement.
    if (lastSweep_)
        *lastSweep_ = session.sweep;
    if (!connected_) {
        // Saved again without a device, the session still names the one it was taken on.
        address_ = session.deviceAddress;
        serial_ = session.deviceSerial;
        firmware_ = session.deviceFirmware;
    }
}

std::optional<SessionFrame> SessionKeeper::heldFrame() const {
    if (!scope_ || !holdsFrame(scope_->state()))
        return std::nullopt;
    return frameOf(scope_->state());
}

void SessionKeeper::showFrame(const SessionFrame& frame) {
    // Hands the present state back with another frame, so stepping through traces changes the
    // samples and their capture settings but not the screen's settings.
    if (scope_)
        scope_->showKept(scope_->state(), frame.ch1, frame.ch2, frame.capture);
}

void SessionKeeper::keepHeldFrame() {
    const std::optional<SessionFrame> held = heldFrame();
    if (!held) {
        context_.presenter.showNotice(tr("Stop the scope or take a single shot to keep a trace"));
        return;
    }
    // The first two results rely on keep() leaving a shown number behind, since it is dereferenced
    // without a test. With a full list nothing is added and no number is used.
    switch (kept_.keep(*held)) {
    case KeptFrames::Keeping::kept:
        context_.presenter.showNotice(
            tr("Kept as trace %1 of %2").arg(*kept_.shownNumber()).arg(kept_.count()));
        break;
    case KeptFrames::Keeping::alreadyKept:
        context_.presenter.showNotice(
            tr("Already kept as trace %1 of %2").arg(*kept_.shownNumber()).arg(kept_.count()));
        break;
    case KeptFrames::Keeping::full:
        context_.presenter.showNotice(
            tr("The session keeps at most %1 traces: remove one to keep another")
                .arg(KeptFrames::maxFrames));
        break;
    }
}

void SessionKeeper::stepKeptFrames(int direction) {
    // The screen may hold another frame since the last step, so the list is told what is held
    // before it decides which neighbour comes next.
    kept_.follow(heldFrame());
    // An empty step means there is nothing further in that direction. A step without a number is
    // the return to the held frame that is not in the list.
    const std::optional<KeptFrames::Step> step = kept_.step(direction);
    if (step) {
        showFrame(step->frame);
        context_.presenter.showNotice(
            step->number ? tr("Kept trace %1 of %2").arg(*step->number).arg(kept_.count())
                         : tr("The held trace again, not kept in the session"));
        return;
    }
    const std::optional<int> shown = kept_.shownNumber();
    // The order of the tests matters: an empty list is answered first, whatever the direction. One
    // argument fills both places of %1, so with 5 kept traces the last one reads "Kept trace 5 of
    // 5".
    context_.presenter.showNotice(
        kept_.count() == 0 ? tr("No traces kept in the session yet")
        : direction < 0    ? tr("Kept trace 1 of %1 is the earliest").arg(kept_.count())
        : shown            ? tr("Kept trace %1 of %1 is the latest").arg(kept_.count())
                           : tr("The trace on the screen is newer than the kept ones"));
}

void SessionKeeper::removeShownFrame() {
    kept_.follow(heldFrame());
    // Read before the removal, because the notice names the number the trace had. Removing trace 2
    // of 5 reports trace 2 removed and 4 kept.
    const std::optional<int> shown = kept_.shownNumber();
    if (!shown || !kept_.removeShown()) {
        context_.presenter.showNotice(tr("The trace on the screen is not kept in the session"));
        return;
    }
    context_.presenter.showNotice(
        tr("Kept trace %1 removed from the session; %n kept", nullptr, kept_.count()).arg(*shown));
}

QCoro::Task<> SessionKeeper::editNote() {
    QPointer<SessionKeeper> self(this);
    auto asking = context_.presenter.askText(
        tr("Session note"),
        tr("What is measured, in a line saved with the session (at most %1 characters).")
            .arg(sessionMaxNoteChars),
        note_, sessionMaxNoteChars, tr("Keep"), tr("Cancel"));
    const std::optional<QString> typed = co_await std::move(asking);
    // No answer leaves the note as it was, whereas an empty text is an answer and clears it.
    if (!self || !typed)
        co_return;
    // The file's reader refuses a longer note: it is never written.
    note_ = typed->trimmed().left(sessionMaxNoteChars);
    // Cut between the two halves of a character outside the basic plane, the first half alone
    // would be saved as a replacement character.
    if (!note_.isEmpty() && note_.back().isHighSurrogate())
        note_.chop(1);
    context_.presenter.showNotice(note_.isEmpty() ? tr("The session has no note")
                                                  : tr("Note: %1").arg(note_));
}

// The session is taken by value: it then lives in the coroutine's frame across the waits, where a
// reference could dangle.
QCoro::Task<> SessionKeeper::open(Session session) {
    QPointer<SessionKeeper> self(this);
    // Shown before the question, so the session is on the screen whatever the user answers, and
    // also without a device.
    show(session);
    if (!connected_)
        co_return;
    auto asking = context_.presenter.confirm(
        tr("Send the session's settings?"),
        tr("The device keeps its own time base, gains, channels and generator settings unless "
           "the session's are sent to it."),
        tr("Send"), tr("Keep the device's"));
    const bool send = co_await std::move(asking);
    if (!self || !scope_ || !generator_)
        co_return;
    if (!send) {
        // The screen follows what the device has; the held frame keeps what it was taken with.
        scope_->syncDeviceStatus();
        co_return;
    }
    // Refers into session, so it must not be used after the move into sendSlots() below.
    const ScopeSettings& s = session.scope;
    // An index without a matching step falls back to the default one. Offsets, trigger, cursors
    // and the other scope settings are not sent from here; show() has already put them on the
    // screen.
    scope_->setTimebase(Timebase::fromIndex(s.timebaseIndex).value_or(Timebase{}));
    scope_->setVoltsPerDiv(1, GainStep::fromIndex(s.ch1ScaleIndex).value_or(GainStep{}));
    scope_->setVoltsPerDiv(2, GainStep::fromIndex(s.ch2ScaleIndex).value_or(GainStep{}));
    scope_->setChannelSelection(s.channelSelection);
    generator_->setFrequency(session.generator.frequency);
    generator_->setDcLevel(session.generator.dcLevel);
    generator_->setWaveform(session.generator.waveform);
    co_await sendSlots(std::move(session));
}

QCoro::Task<> SessionKeeper::sendSlots(Session session) {
    QPointer<SessionKeeper> self(this);
    int count = 0;
    for (const auto& slot : session.arbitrarySlots)
        count += slot ? 1 : 0;
    // Without slots there is nothing to overwrite, so the second question is not asked.
    if (count == 0)
        co_return;
    auto asking = context_.presenter.confirm(
        tr("Write the arbitrary slots?"),
        tr("The session holds %n arbitrary waveform(s); writing them replaces what the device's "
           "slots hold.",
           nullptr, count),
        tr("Write"), tr("Leave the slots"));
    const bool write = co_await std::move(asking);
    if (!self || !write || !generator_ || !scope_)
        co_return;
    auto gate = generator_->checkArbSupported();
    const bool supported = co_await std::move(gate);
    if (!self || !supported || !scope_)
        co_return;
    // This shared pointer keeps the device alive through the writes, even if the scope's state
    // goes away between two of them.
    const std::shared_ptr<Device> device = scope_->device();
    for (int slot = 0; slot < arbitrarySlotCount; ++slot) {
        const auto& samples = session.arbitrarySlots[static_cast<std::size_t>(slot)];
        if (!samples)
            continue;
        QByteArray bytes;
        // Samples run from 0 to 255 and each becomes one byte: 200 is stored as 0xC8, which reads
        // as -56 where char is signed.
        for (const int v : *samples)
            bytes.append(static_cast<char>(static_cast<unsigned char>(v)));
        auto writing = device->writeArbitrarySlot(slot, bytes);
        const DeviceResult<Done> written = co_await std::move(writing);
        if (!self)
            co_return;
        // The first failure ends the run and nothing is rolled back: if slot 2 fails, slots 0 and
        // 1 already hold the session's samples and slot 3 is not tried.
        if (!written) {
            context_.presenter.showNotice(tr("Arbitrary slot %1 could not be written: %2")
                                              .arg(slot)
                                              .arg(written.failure().plainReason()));
            co_return;
        }
    }
    context_.presenter.showNotice(tr("The session's arbitrary slots are written."));
}

QCoro::Task<> SessionKeeper::save() {
    QPointer<SessionKeeper> self(this);
    if (!scope_)
        co_return;
    if (connected_) {
        auto reading = scope_->device()->fetchStatus(Device::statusReadTimeLimitMs);
        const DeviceResult<QJsonObject> status = co_await std::move(reading);
        if (!self || !scope_)
            co_return;
        // Saved without them when the device does not answer: the rest is still the measurement.
        if (status) {
            // An answer lacking a field empties the remembered value; only a failed read leaves
            // the earlier ones in place.
            serial_ = textField(*status, "serial_number");
            firmware_ = textField(*status, "firmware_version");
        }
    }
    ScopeScreenState::SaveRequest request;
    request.title = tr("Save session");
    request.fileStem = QStringLiteral("scope_session");
    request.extension = QStringLiteral("vesksession");
    request.kind = QStringLiteral("session");
    // The bytes are made after the status read, so they carry the serial and firmware just
    // fetched, and before the dialog, so later changes on the screen do not reach the file.
    request.bytes = sessionFileBytes(current());
    co_await scope_->saveThroughDialog(std::move(request));
}

std::optional<QByteArray> SessionKeeper::readFile(const QString& path, QString& why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return std::nullopt;
    }
    // One byte more than the limit is asked for: a file of exactly 32 MB passes, a larger one is
    // recognised by that extra byte without being loaded whole.
    QByteArray bytes = file.read(sessionMaxFileBytes + 1);
    // An empty result alone does not tell a failed read from an empty file, so the error state is
    // asked. An empty file passes here and is left to readSessionFile().
    if (file.error() != QFileDevice::NoError) {
        why = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > sessionMaxFileBytes) {
        why = tr("the file is larger than %1 MB").arg(sessionMaxFileBytes / (1024 * 1024));
        return std::nullopt;
    }
    return bytes;
}

QCoro::Task<> SessionKeeper::openFromFile() {
    QPointer<SessionKeeper> self(this);
    auto choosing = platform::Registry::instance().fileDialogs().openFileLocation(
        tr("Open session"), {QStringLiteral("vesksession")});
    const std::optional<QString> path = co_await std::move(choosing);
    if (!self || !path)
        co_return;
    const QString name = QFileInfo(*path).fileName();
    QString why;
    std::optional<QByteArray> bytes = readFile(*path, why);
    // A failed read is put into the same problem field as a failed parse, so both end in one
    // notice.
    SessionRead read;
    if (bytes)
        read = readSessionFile(*bytes);
    else
        read.problem = why;
    // Up to here nothing on the screen has changed, so a refused file leaves the present
    // measurement as it was. The log gets the full path, the notice just the file's name.
    if (!read.session) {
        debugLog(QStringLiteral("Session: %1 not opened: %2").arg(*path, read.problem));
        context_.presenter.showNotice(tr("Session %1 not opened: %2").arg(name, read.problem));
        co_return;
    }
    co_await open(std::move(*read.session));
}

} // namespace vesk
