#include "session/held_frame_exports.h"

#include "scope/scope_screen_state.h"
#include "session/export_frame.h"
#include "session/float_wav.h"
#include "session/sigrok_session.h"
#include "shell/presenter.h"

#include <QCoreApplication>
#include <QPointer>

namespace vesk {

namespace {

enum class Format { sigrok, wav };

class HeldFrameExports {
    Q_DECLARE_TR_FUNCTIONS(vesk::HeldFrameExports)
public:
    static ScopeSaveEntries entries(ScopeScreenState& scope, Presenter& presenter) {
        QPointer<ScopeScreenState> guarded(&scope);
        auto entry = [&](QString text, const char* keys, Format format) {
            return ScopeSaveEntry{
                std::move(text), QString::fromLatin1(keys),
                [guarded, &presenter, format] { save(guarded, presenter, format); }};
        };
        return {entry(tr("Save the held trace as a sigrok session"), "Ctrl+Alt+R", Format::sigrok),
                entry(tr("Save the held trace as WAV"), "Ctrl+Alt+W", Format::wav)};
    }

private:
    static void save(ScopeScreenState* scope, Presenter& presenter, Format format) {
        if (!scope || !holdsFrame(scope->state()))
            return;
        const ExportFrame frame = exportFrameOf(scope->state());
        ScopeScreenState::SaveRequest request;
        request.fileStem = QStringLiteral("scope_trace");
        if (format == Format::sigrok) {
            request.title = tr("Save trace as sigrok session");
            request.extension = QStringLiteral("sr");
            request.kind = QStringLiteral("sigrok session");
            const std::optional<QByteArray> bytes = sigrokSession(frame);
            if (!bytes) {
                presenter.showNotice(tr("Error saving %1: %2")
                                         .arg(request.kind, tr("the archive could not be built")));
                return;
            }
            request.bytes = *bytes;
        } else {
            request.title = tr("Save trace as WAV");
            request.extension = QStringLiteral("wav");
            request.kind = QStringLiteral("WAV");
            request.bytes = floatWav(frame);
        }
        scope->saveThroughDialog(std::move(request));
    }
};

} // namespace

ScopeSaveEntries heldFrameExports(ScopeScreenState& scope, Presenter& presenter) {
    return HeldFrameExports::entries(scope, presenter);
}

} // namespace vesk
