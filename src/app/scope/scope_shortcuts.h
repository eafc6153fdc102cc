#pragma once

#include <QString>

#include <vector>

namespace vesk {

// The oscilloscope screen's keys. The screen binds them, the control bar's tooltips and the help
// dialog show them, all from this one table.
enum class ScopeAction {
    runStop,
    single,
    triggerMode,
    offsetMode,
    scaleMode,
    channel1,
    channel2,
    cursors,
    spectrum,
    xy,
    generator,
    multimeter,
    saveCsv,
    savePng,
    help,
    back,
};

struct ScopeShortcut {
    ScopeAction action;
    QString keys; // in QKeySequence's portable text form
    QString what; // English; shown through QCoreApplication::translate("ScopeShortcuts", ...)
};

const std::vector<ScopeShortcut>& scopeShortcuts();
// Whether the action belongs to a button shown only over the chart: in the DC views its key does
// nothing, as its button is not there.
bool actsOnChart(ScopeAction action);
// The keys of an action in the form shown to the user ("Space", "Ctrl+Shift+S").
QString scopeShortcutText(ScopeAction action);

} // namespace vesk
