#include "commands.h"

namespace vesk::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> table{statusCommand(), captureCommand(), measureCommand(),
                                            generatorCommand()};
    return table;
}

} // namespace vesk::cli
