#pragma once

// Saves of the held frame in formats this feature does not write itself, handed in by whoever
// assembles the oscilloscope screen: the screen offers them beside its CSV, each under its key.

#include "scope/scope_types.h"

#include <QString>

#include <functional>
#include <vector>

namespace vesk {

struct ScopeSaveEntry {
    QString text; // the command's text, in the chart's menu and the help's key table
    QString keys; // QKeySequence's portable form; empty for none
    std::function<void()> save;
    // Offered only while a frame is held (a session is saved and opened at any time).
    bool needsHeldFrame = true;
    // Begins a group of its own in the chart's menu.
    bool separatorBefore = false;
};
using ScopeSaveEntries = std::vector<ScopeSaveEntry>;

// A frame is held, and offered for saving, while acquisition is paused on it.
inline bool holdsFrame(const ScopeState& s) {
    return s.fetchMode == FetchMode::pause && s.hasFrame();
}

} // namespace vesk
