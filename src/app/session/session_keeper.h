#pragma once

// Sessions of the oscilloscope screen: "Save session…" keeps what the screen and the generator
// show, the held frame and the references in one file; "Open session…" puts a file's session in
// their place. On a connected device the session's settings are sent only when the user says so,
// and its arbitrary slots only on a second yes, behind the editor's firmware gate.

#include "scope/save_entry.h"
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

    // Save session (Ctrl+Alt+S) and Open session (Ctrl+O).
    ScopeSaveEntries entries();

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

    ScreenContext context_;
    QPointer<ScopeScreenState> scope_;
    QPointer<GeneratorController> generator_;
    QPointer<ReferenceTraces> references_;
    bool connected_;
    LastSweep lastSweep_;
    QString serial_, firmware_, address_;
};

} // namespace vesk
