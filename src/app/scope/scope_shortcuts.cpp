#include "scope/scope_shortcuts.h"

namespace vesk {

const std::vector<ScopeShortcut>& scopeShortcuts() {
    static const std::vector<ScopeShortcut> table{
        {ScopeAction::runStop, QStringLiteral("Space"), QStringLiteral("Run / stop")},
        {ScopeAction::single, QStringLiteral("S"), QStringLiteral("Single shot")},
        {ScopeAction::triggerMode, QStringLiteral("T"), QStringLiteral("Trigger mode")},
        {ScopeAction::offsetMode, QStringLiteral("O"), QStringLiteral("Offset mode")},
        {ScopeAction::scaleMode, QStringLiteral("Z"), QStringLiteral("Scale (zoom) mode")},
        {ScopeAction::channel1, QStringLiteral("1"), QStringLiteral("CH1 only / both channels")},
        {ScopeAction::channel2, QStringLiteral("2"), QStringLiteral("CH2 only / both channels")},
        {ScopeAction::cursors, QStringLiteral("M"), QStringLiteral("Measurement cursors")},
        {ScopeAction::spectrum, QStringLiteral("F"), QStringLiteral("Spectrum (FFT)")},
        {ScopeAction::xy, QStringLiteral("X"), QStringLiteral("XY display")},
        {ScopeAction::generator, QStringLiteral("G"), QStringLiteral("Signal generator")},
        {ScopeAction::multimeter, QStringLiteral("V"), QStringLiteral("Multimeter / trend")},
        {ScopeAction::saveCsv, QStringLiteral("Ctrl+S"),
         QStringLiteral("Save the held trace as CSV")},
        {ScopeAction::savePng, QStringLiteral("Ctrl+Shift+S"),
         QStringLiteral("Save the chart as PNG")},
        {ScopeAction::help, QStringLiteral("F1"), QStringLiteral("Help and device information")},
        {ScopeAction::back, QStringLiteral("Esc"), QStringLiteral("Back / close")},
    };
    return table;
}

QString scopeShortcutText(ScopeAction action) {
    for (const auto& s : scopeShortcuts())
        if (s.action == action)
            return s.keys;
    return {};
}

bool actsOnChart(ScopeAction action) {
    switch (action) {
    case ScopeAction::triggerMode:
    case ScopeAction::offsetMode:
    case ScopeAction::scaleMode:
    case ScopeAction::channel1:
    case ScopeAction::channel2:
    case ScopeAction::cursors:
    case ScopeAction::spectrum:
    case ScopeAction::xy:
        return true;
    default:
        return false;
    }
}

} // namespace vesk
