#include "commands.h"

namespace vesk::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> table{
        statusCommand(), discoverCommand(), captureCommand(), measureCommand(), generatorCommand(),
        dcCommand(),     slotCommand(),     bodeCommand(),    scpiCommand(),
    };
    return table;
}

} // namespace vesk::cli
