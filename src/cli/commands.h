#pragma once

// The commands of the program, each in its own file.

#include "cli.h"

namespace vesk::cli {

Command statusCommand();
Command captureCommand();
Command measureCommand();
Command generatorCommand();
Command dcCommand();
Command slotCommand();
Command discoverCommand();
Command scpiCommand();
Command bodeCommand();

} // namespace vesk::cli
