/*
 * Keeps one table that pairs each action with its key and an English label, and answers two
 * questions about an action: which key it has, and whether it acts on the chart. scopeShortcutText
 * searches the table, so a key changed there changes the text it returns. actsOnChart keeps a list
 * of its own, so a new action has to be considered in both places.
 */
#include "scope/scope_shortcuts.h"

namespace vesk {

const std::vector<ScopeShortcut>& scopeShortcuts() {
    // Built once, on the first call, and shared by reference afterwards. The labels are therefore
    // only marked for translation here: translating them at this point would fix them in the
    // language of that first call.
    static const std::vector<ScopeShortcut> table{
        {ScopeAction::runStop, QStringLiteral("Space"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Run / stop"))},
        {ScopeAction::single, QStringLiteral("S"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Single shot"))},
        {ScopeAction::triggerMode, QStringLiteral("T"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Trigger mode"))},
        {ScopeAction::offsetMode, QStringLiteral("O"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Offset mode"))},
        {ScopeAction::scaleMode, QStringLiteral("Z"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Scale (zoom) mode"))},
        {ScopeAction::channel1, QStringLiteral("1"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "CH1 only / both channels"))},
        {ScopeAction::channel2, QStringLiteral("2"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "CH2 only / both channels"))},
        {ScopeAction::cursors, QStringLiteral("M"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Measurement cursors"))},
        {ScopeAction::spectrum, QStringLiteral("F"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Spectrum (FFT)"))},
        {ScopeAction::xy, QStringLiteral("X"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "XY display"))},
        {ScopeAction::generator, QStringLiteral("G"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Signal generator"))},
        {ScopeAction::multimeter, QStringLiteral("V"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Multimeter / trend"))},
        {ScopeAction::saveCsv, QStringLiteral("Ctrl+S"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Save the held trace as CSV"))},
        {ScopeAction::savePng, QStringLiteral("Ctrl+Shift+S"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Save the chart as PNG"))},
        {ScopeAction::help, QStringLiteral("F1"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Help and device information"))},
        {ScopeAction::back, QStringLiteral("Esc"),
         QString::fromUtf8(QT_TRANSLATE_NOOP("ScopeShortcuts", "Back / close"))},
    };
    return table;
}

// A linear search in which the first row with the action wins, so a second row for the same action
// would never be found here.
QString scopeShortcutText(ScopeAction action) {
    for (const auto& s : scopeShortcuts())
        if (s.action == action)
            return s.keys;
    // An action without a row gives an empty string rather than an error.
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
    // Any action not listed above counts as independent of the chart, including one added to the
    // enumeration later; the default label keeps the compiler from pointing out the omission.
    default:
        return false;
    }
}

} // namespace vesk
