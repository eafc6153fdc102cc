#pragma once

// Sessions of the oscilloscope screen: "Save session…" keeps what the screen and the generator
// show, the held frame, the earlier frames the user kept, the references and the user's note in
// one file; "Open session…" puts a file's session in their place. On a connected device the
// session's settings are sent only when the user says so, and its arbitrary slots only on a
// second yes, behind the editor's firmware gate.

#include "scope/save_entry.h"
#include "session/kept_frames.h"
#include "session/session_file.h"
#include "shell/screen_context.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

namespace vesk {

class GeneratorController;
class ReferenceTraces;
class ScopeScreenState;

class SessionKeeper : public QObject {
    Q_OBJECT
public:
    // `connected`: the screen drives a device (else it shows a session on the offline device).
    // `lastSweep`: where the frequency-response screen opened from this one keeps its sweep.
    // Lives as a child of the scope's state.
    SessionKeeper(const ScreenContext& context, ScopeScreenState& scope,
                  GeneratorController& generator, ReferenceTraces& references, bool connected,
                  LastSweep lastSweep);

    // Save session (Ctrl+Alt+S), Open session (Ctrl+O), and the list of earlier frames: keep the
    // held one (K), step through them (Page Up / Page Down), remove the one shown (Delete); the
    // note (N).
    ScopeSaveEntries entries();

    // The held frame into the session's list of earlier frames; each says what it did in a
    // notice (a screen reader hears it).
    void keepHeldFrame();
    // Shows the kept frame one earlier (direction < 0) or later than the one shown, held, with
    // the screen's settings; later than the newest comes back to the held frame stepped away from.
    void stepKeptFrames(int direction);
    // Takes the kept frame on the screen out of the list; it stays on the screen.
    void removeShownFrame();
    const KeptFrames& keptFrames() const { return kept_; }
    // The session's note: the user types it; saved and opened with the session.
    QCoro::Task<> editNote();
    QString note() const { return note_; }

    // What the screen shows now, as a session (the device's serial and firmware as last known).
    Session current() const;
    // Puts the session in place of what the screen shows, without sending anything.
    void show(const Session& session);
    // Shows it and, on a connected device, asks whether to send its settings, then its slots.
    QCoro::Task<> open(Session session);
    // Reads the device's serial and firmware (3 s) and saves through the screen's save dialog.
    QCoro::Task<> save();
    // Lets the user pick a file and opens it; a file that cannot be used opens nothing and says
    // why.
    QCoro::Task<> openFromFile();

    // The bytes of a session file within the reader's limit; none with `why` otherwise.
    static std::optional<QByteArray> readFile(const QString& path, QString& why);

private:
    QCoro::Task<> sendSlots(Session session);
    // The frame the screen holds, where it holds one (none while it takes new ones).
    std::optional<SessionFrame> heldFrame() const;
    void showFrame(const SessionFrame& frame);

    ScreenContext context_;
    QPointer<ScopeScreenState> scope_;
    QPointer<GeneratorController> generator_;
    QPointer<ReferenceTraces> references_;
    bool connected_;
    LastSweep lastSweep_;
    QString serial_, firmware_, address_;
    KeptFrames kept_;
    QString note_;
};

} // namespace vesk
