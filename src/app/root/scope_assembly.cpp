#include "root/scope_assembly.h"

#include "connection/connection_route.h"
#include "firmware/recalibration.h"
#include "generator/generator_controller.h"
#include "generator/ui/signal_generator_panel.h"
#include "multimeter/beep_service.h"
#include "multimeter/dc_feed.h"
#include "multimeter/dc_recorder.h"
#include "multimeter/trend_csv.h"
#include "multimeter/ui/dc_views.h"
#include "piano/piano_handover.h"
#include "response/response_route.h"
#include "scope/reference_traces.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"
#include "session/held_frame_exports.h"
#include "session/session_keeper.h"
#include "settings/theme_manager.h"

#include <QPointer>

namespace vesk {

Screen* buildScopeScreen(const ScreenContext& context, std::shared_ptr<Device> device,
                         std::shared_ptr<const Session> session) {
    auto* scope = new ScopeScreenState(context, device);
    // Both live as long as the scope's state (its children) and stop when it closes.
    auto* generator = new GeneratorController(context, device, scope);
    ChannelRanges ranges{
        [scope](int channel) { return scope->state().scaleIndex(channel); },
        [scope](int channel, int index) {
            if (const auto step = GainStep::fromIndex(index))
                scope->setVoltsPerDiv(channel, *step);
        },
    };
    auto* feed = new DcFeed(device, BeepService::instance(), ThemeManager::instance(),
                            std::move(ranges), scope);
    auto* recorder = new DcRecorder(context, *feed, {}, {}, scope);
    // The information dialog and the multimeter both ask for it; one runs at a time.
    auto* recalibration = new Recalibration(context, device, scope);
    const auto recalibrate = [recalibration] { recalibration->run(); };
    QObject::connect(scope, &ScopeScreenState::calibrationRequested, recalibration, recalibrate);
    QObject::connect(feed, &DcFeed::calibrationRequested, recalibration, recalibrate);

    PianoLender lender{
        [scope] { scope->suspendAcquisition(); },
        [scope] { scope->resumeAcquisition(); },
        [scope] { return scope->describeDisplay(); },
    };
    auto* piano = new PianoHandover(context, device, std::move(lender), scope);

    QObject::connect(scope, &ScopeScreenState::pianoModeRequested, piano,
                     [piano] { piano->open(); });
    // The sweep drives the generator, the time base and the gains: the scope's frames would only
    // compete, and its polling goes on once the sweep has put the settings back.
    // The last sweep stays with the oscilloscope's screen, so that the frequency-response screen
    // shows it again when it opens and a session keeps it.
    auto lastSweep = std::make_shared<std::optional<SweepRecord>>();
    QObject::connect(scope, &ScopeScreenState::frequencyResponseRequested, scope,
                     [scope, device, lastSweep, &navigator = context.navigator] {
                         scope->suspendAcquisition();
                         QPointer<ScopeScreenState> lender(scope);
                         navigator.open(ResponseRoute{device,
                                                      [lender] {
                                                          if (lender)
                                                              lender->resumeAcquisition();
                                                      },
                                                      lastSweep});
                     });
    // Disconnect: a fresh connection screen in place of the oscilloscope.
    QObject::connect(scope, &ScopeScreenState::disconnectRequested, scope,
                     [&navigator = context.navigator] { navigator.replace(ConnectionRoute{}); });
    QObject::connect(scope, &ScopeScreenState::deviceParamsRead, generator,
                     &GeneratorController::applyDeviceParams);
    QObject::connect(scope, &ScopeScreenState::mainViewChanged, feed, &DcFeed::setView);
    QObject::connect(scope, &ScopeScreenState::fetchModeChanged, feed,
                     [feed](FetchMode mode) { feed->setPaused(mode == FetchMode::pause); });
    QObject::connect(scope, &ScopeScreenState::dcPollDue, feed, [feed] { feed->tick(); });
    QObject::connect(scope, &ScopeScreenState::controlsChanged, feed, &DcFeed::rangesChanged);
    QObject::connect(scope, &ScopeScreenState::closed, feed,
                     [recorder, feed, generator, piano, recalibration] {
                         recorder->close(); // says how many rows the recording kept
                         feed->close();
                         generator->close();
                         piano->close();
                         recalibration->close();
                     });
    scope->setTrendCsv(
        [feed] { return trendCsvDocument(feed->state().ch1History, feed->state().ch2History); });

    auto* references = new ReferenceTraces(context.presenter, scope->state(), scope);
    auto* sessions =
        new SessionKeeper(context, *scope, *generator, *references, !session, lastSweep);
    ScopeSaveEntries saves = heldFrameExports(*scope, context.presenter);
    for (ScopeSaveEntry& entry : sessions->entries())
        saves.push_back(std::move(entry));
    ScopeScreenParts parts{
        [generator](QWidget* parent) { return new SignalGeneratorPanel(*generator, parent); },
        [feed, recorder](QWidget* parent) { return new DcViews(*feed, *recorder, parent); },
        references,
        std::move(saves),
    };
    auto* screen = new ScopeScreen(context, scope, std::move(parts));
    if (session)
        sessions->show(*session);
    return screen;
}

} // namespace vesk
