#pragma once

#include "scope/ui/scope_control_bar.h"
#include "settings/settings_routes.h"

#include <QAction>

#include <functional>
#include <optional>
#include <vector>

namespace vesk {

// The commands of the oscilloscope screen, as its keys, its control bar and the help dialog offer
// them.
enum class ScopeAction {
    runStop,
    single,
    triggerMode,
    offsetMode,
    scaleMode,
    timebaseLonger,
    timebaseShorter,
    ch1ScaleFiner,
    ch1ScaleCoarser,
    ch2ScaleFiner,
    ch2ScaleCoarser,
    triggerLevelUp,
    triggerLevelDown,
    triggerLater,
    triggerEarlier,
    offsetUp,
    offsetDown,
    channel1,
    channel2,
    cursors,
    spectrum,
    xy,
    generator,
    multimeter,
    autoset,
    frequencyResponse,
    saveCsv,
    savePng,
    referenceMenu,
    help,
    back,
    // Reached by a button only.
    expand,
    triggerSource,
    triggerEdge,
    channels,
    math,
    advanced,
    piano,
    userManual,
};

// One command: its text (the help dialog's and a menu's), its key, its tooltip and, where a button
// of the control bar triggers it, that button's accessible name. A command shown only over the
// chart is disabled in the multimeter views, and so are its key and its button.
class ScopeCommand : public QAction {
    Q_OBJECT
public:
    ScopeCommand(ScopeAction id, QObject* parent) : QAction(parent), id_(id) {}
    ScopeAction id() const { return id_; }
    QString accessibleName() const { return accessibleName_; }
    bool chartOnly() const { return chartOnly_; }
    // The button a click on which triggers the command, and the button a long (or right-button)
    // press on which triggers it.
    std::optional<ControlButton> button() const { return button_; }
    std::optional<ControlButton> heldButton() const { return heldButton_; }
    // The key in its portable form ("Space", "Ctrl+Shift+S"); empty when it has none.
    QString keyText() const { return shortcut().toString(QKeySequence::PortableText); }
    // The key as the user reads it in the program's language ("Leertaste", "Strg+S").
    QString keyName() const { return shortcut().toString(QKeySequence::NativeText); }

private:
    friend class ScopeActions;
    ScopeAction id_;
    QString accessibleName_;
    bool chartOnly_ = false;
    std::optional<ControlButton> button_, heldButton_;
};

// The oscilloscope screen's table of commands: each one action, bound to the widget's keys (while
// the focus is on it or inside it), and run through one handler.
class ScopeActions : public QObject {
    Q_OBJECT
public:
    ScopeActions(QWidget* keysOn, std::function<void(ScopeAction)> run);

    const std::vector<ScopeCommand*>& all() const { return commands_; }
    ScopeCommand* command(ScopeAction id) const;
    // The command a click or a long press on the button triggers (none for a long press of most).
    ScopeCommand* forButton(ControlButton button) const;
    ScopeCommand* forHeldButton(ControlButton button) const;
    // The commands of the chart are enabled while the chart is shown.
    void setShowsChart(bool shows);
    // The help dialog's key table: every command that has a key, in the table's order.
    std::vector<ShortcutRow> keyRows() const;

private:
    std::vector<ScopeCommand*> commands_;
};

} // namespace vesk
