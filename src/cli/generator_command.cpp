// generator: the waveform, frequency and DC level, through the generator's controller, which holds
// them to the generator's limits as the panel does.

#include "commands.h"
#include "instrument_names.h"
#include "terminal_presenter.h"

#include "device/endpoints.h"
#include "device/simulated_device.h"
#include "generator/generator_controller.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QCoro/QCoroSignal>

namespace vesk::cli {

namespace {

QString lastSaid(const Session& session) {
    const auto& said = static_cast<const TerminalPresenter&>(session.presenter()).said();
    return said.isEmpty() ? QString() : said.last();
}

QCoro::Task<int> runGenerator(Session& session, const QCommandLineParser& parser) {
    const bool hasWaveform = parser.isSet(QStringLiteral("waveform"));
    const bool hasFrequency = parser.isSet(QStringLiteral("frequency"));
    const bool hasDc = parser.isSet(QStringLiteral("dc"));
    if (!hasWaveform && !hasFrequency && !hasDc)
        throw UsageError(QStringLiteral("give --waveform, --frequency or --dc"));
    const std::optional<Waveform> waveform =
        hasWaveform ? std::optional(waveformFromName(QStringLiteral("waveform"),
                                                     parser.value(QStringLiteral("waveform"))))
                    : std::nullopt;
    const std::optional<double> frequency =
        hasFrequency ? std::optional(doubleOption(parser, QStringLiteral("frequency")))
                     : std::nullopt;
    const std::optional<double> dc =
        hasDc ? std::optional(doubleOption(parser, QStringLiteral("dc"))) : std::nullopt;

    GeneratorController generator(session.context(), session.device());
    // Every value is tried first on a simulated generator, so that a refused one sends nothing at
    // all to the device, not even the values before it.
    {
        GeneratorController dryRun(session.context(), std::make_shared<SimulatedDevice>());
        if (frequency)
            if (const CommandAnswer answer = dryRun.setFrequency(*frequency); !answer)
                throw UsageError(QStringLiteral("--frequency: ") + answer.reason());
        if (dc)
            if (const CommandAnswer answer = dryRun.setDcLevel(*dc); !answer)
                throw UsageError(QStringLiteral("--dc: ") + answer.reason());
    }
    if (waveform && arbitrarySlotOf(*waveform)) {
        // The arbitrary slots are behind the same firmware gate as the panel's Arb button.
        auto gate = generator.checkArbSupported();
        if (!co_await std::move(gate))
            throw Failure(lastSaid(session));
    }
    QJsonObject sent;
    QString text;
    if (waveform) {
        generator.setWaveform(*waveform);
        sent.insert(QStringLiteral("waveform"), waveformName(waveform));
        text += QStringLiteral("waveform:  %1\n").arg(waveformName(waveform));
    }
    if (frequency) {
        generator.setFrequency(*frequency);
        const QString wire = controlEndpoint(Control::frequency).valueText(*frequency);
        sent.insert(QStringLiteral("frequency_hz"), wire.toDouble());
        text += QStringLiteral("frequency: %1 Hz\n").arg(wire);
    }
    if (dc) {
        generator.setDcLevel(*dc);
        const QString wire = controlEndpoint(Control::dcLevel).valueText(*dc);
        sent.insert(QStringLiteral("dc_volts"), wire.toDouble());
        text += QStringLiteral("dc:        %1 V\n").arg(wire);
    }
    if (generator.commandsInFlight() > 0)
        co_await qCoro(&generator, &GeneratorController::commandsSettled);
    if (const QString said = lastSaid(session); !said.isEmpty())
        throw Failure(session.address() + QStringLiteral(": ") + said);
    session.print(session.json() ? QJsonDocument(sent).toJson(QJsonDocument::Compact) + '\n'
                                 : text.toUtf8());
    co_return exitDone;
}

} // namespace

Command generatorCommand() {
    return {QStringLiteral("generator"),
            QStringLiteral("[--waveform sine|triangle|square|dc|arb1..arb4] [--frequency HZ] "
                           "[--dc VOLTS]"),
            QStringLiteral("sets what the signal generator plays, and prints what was sent\n"
                           "The generator takes 0.3 Hz to 15258 Hz and a DC level of 0 V to 5 V;\n"
                           "a value outside is refused and nothing is sent. arb1 to arb4 play the\n"
                           "arbitrary slots (firmware 2.1.0 and later)."),
            [] {
                return QList<QCommandLineOption>{
                    {QStringLiteral("waveform"),
                     QStringLiteral("sine, triangle, square, dc, or arb1 to arb4"),
                     QStringLiteral("WAVE")},
                    {QStringLiteral("frequency"), QStringLiteral("the frequency in hertz"),
                     QStringLiteral("HZ")},
                    {QStringLiteral("dc"), QStringLiteral("the DC level in volts"),
                     QStringLiteral("VOLTS")},
                };
            },
            runGenerator};
}

} // namespace vesk::cli
