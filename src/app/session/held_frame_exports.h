#pragma once

// The oscilloscope's held frame saved as a sigrok session and as a float WAV file: the save
// entries its screen offers beside the CSV. They save through the screen's own save, so that the
// dialog, the proposed name and the notices are those of every file the screen writes.

#include "scope/save_entry.h"

namespace vesk {

class Presenter;
class ScopeScreenState;

// Keys: Ctrl+Alt+R (sigrok) and Ctrl+Alt+W (WAV). The entries do nothing once the state is gone.
ScopeSaveEntries heldFrameExports(ScopeScreenState& scope, Presenter& presenter);

} // namespace vesk
