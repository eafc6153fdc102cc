#include "commands.h"

namespace vesk::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> table{
        statusCommand(),
        discoverCommand(),
        captureCommand(),
        measureCommand(),
        generatorCommand(),
        dcCommand(),
        slotCommand(),
        scpiCommand(),
        {QStringLiteral("bode"), QString(),
         QStringLiteral("the frequency-response sweep: not available yet"),
         [] { return QList<QCommandLineOption>{}; },
         [](Session&, const QCommandLineParser&) -> QCoro::Task<int> {
             throw UsageError(QStringLiteral("bode: not available yet"));
             co_return exitUsage;
         }},
    };
    return table;
}

} // namespace vesk::cli
