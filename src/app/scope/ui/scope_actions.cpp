#include "scope/ui/scope_actions.h"

#include "common/ui/long_press.h"

#include <QWidget>

namespace vesk {

namespace {

using B = ControlButton;

// Each command once. The tooltip is one sentence with the keys of tipKeys as its arguments, so
// that a translation may move them; a button-only command is read by its button's name.
struct Spec {
    ScopeAction id;
    const char* keys; // QKeySequence's portable form, "; " between two; nullptr for none
    const char* text;
    bool chartOnly = false;
    std::optional<ControlButton> button = {};
    const char* name = nullptr; // the button's accessible name
    const char* tip = nullptr;
    std::vector<ScopeAction> tipKeys = {};
    std::optional<ControlButton> heldButton = {};
};

// A step of a value (the time base, volts per division, the trigger, an offset): it goes on
// stepping while its key is held.
bool steps(ScopeAction id) {
    switch (id) {
    case ScopeAction::timebaseLonger:
    case ScopeAction::timebaseShorter:
    case ScopeAction::ch1ScaleFiner:
    case ScopeAction::ch1ScaleCoarser:
    case ScopeAction::ch2ScaleFiner:
    case ScopeAction::ch2ScaleCoarser:
    case ScopeAction::triggerLevelUp:
    case ScopeAction::triggerLevelDown:
    case ScopeAction::triggerLater:
    case ScopeAction::triggerEarlier:
    case ScopeAction::offsetUp:
    case ScopeAction::offsetDown:
        return true;
    default:
        return false;
    }
}

using A = ScopeAction;

const std::vector<Spec>& specs() {
    static const std::vector<Spec> table{
        {A::runStop,
         "Space",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Run / stop"),
         false,
         B::run,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Run / stop"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Run / single / stop (%1); single shot (%2); when "
                                                 "stopped, hold, right-click or press %4 to save "
                                                 "CSV (%3)"),
         {A::runStop, A::single, A::saveCsv}},
        {A::single, "S", QT_TRANSLATE_NOOP("vesk::ScopeActions", "Single shot")},
        {A::triggerMode,
         "T",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger mode"),
         true,
         B::triggerMode,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger gesture mode"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions",
                           "Trigger mode (%1); trigger level %2 / %3, trigger point %4 / %5"),
         {A::triggerMode, A::triggerLevelUp, A::triggerLevelDown, A::triggerEarlier,
          A::triggerLater}},
        {A::offsetMode,
         "O",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Offset mode"),
         true,
         B::offsetMode,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Offset gesture mode"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Offset mode (%1); move its trace %2 / %3"),
         {A::offsetMode, A::offsetUp, A::offsetDown}},
        {A::scaleMode,
         "Z",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Scale (zoom) mode"),
         true,
         B::scaleMode,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Scale gesture mode"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions",
                           "Scale mode (%1); time base %2 / %3, CH1 %4 / %5, CH2 %6 / %7"),
         {A::scaleMode, A::timebaseShorter, A::timebaseLonger, A::ch1ScaleFiner, A::ch1ScaleCoarser,
          A::ch2ScaleFiner, A::ch2ScaleCoarser}},
        {A::timebaseLonger, "Ctrl+Right",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "More time per division"), true},
        {A::timebaseShorter, "Ctrl+Left",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Less time per division"), true},
        {A::ch1ScaleFiner, "Up",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "CH1: fewer volts per division"), true},
        {A::ch1ScaleCoarser, "Down",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "CH1: more volts per division"), true},
        {A::ch2ScaleFiner, "Ctrl+Up",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "CH2: fewer volts per division"), true},
        {A::ch2ScaleCoarser, "Ctrl+Down",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "CH2: more volts per division"), true},
        {A::triggerLevelUp, "Shift+Up", QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger level up"),
         true},
        {A::triggerLevelDown, "Shift+Down",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger level down"), true},
        {A::triggerLater, "Shift+Right",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger point right"), true},
        {A::triggerEarlier, "Shift+Left",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger point left"), true},
        {A::offsetUp, "Alt+Up", QT_TRANSLATE_NOOP("vesk::ScopeActions", "Offset mode's trace up"),
         true},
        {A::offsetDown, "Alt+Down",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Offset mode's trace down"), true},
        {A::channel1, "1", QT_TRANSLATE_NOOP("vesk::ScopeActions", "CH1 only / both channels"),
         true},
        {A::channel2, "2", QT_TRANSLATE_NOOP("vesk::ScopeActions", "CH2 only / both channels"),
         true},
        {A::cursors,
         "M",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Measurement cursors"),
         true,
         B::measure,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Measurement cursors"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Measurement cursors (%1)"),
         {A::cursors}},
        {A::spectrum, "F", QT_TRANSLATE_NOOP("vesk::ScopeActions", "Spectrum (FFT)"), true},
        {A::xy, "X", QT_TRANSLATE_NOOP("vesk::ScopeActions", "XY display"), true},
        {A::generator,
         "G",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Signal generator"),
         false,
         B::generator,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Signal generator"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Signal generator (%1)"),
         {A::generator}},
        {A::multimeter,
         "V",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Multimeter / trend"),
         false,
         B::multimeter,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Multimeter"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Multimeter / trend (%1)"),
         {A::multimeter}},
        {A::autoset, "A",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Autoset: time base, scales and trigger"), true},
        {A::frequencyResponse, "B",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Frequency response (Bode plot)")},
        {A::saveCsv,
         "Ctrl+S",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Save the held trace as CSV"),
         false,
         {},
         nullptr,
         nullptr,
         {},
         B::run},
        {A::savePng, "Ctrl+Shift+S",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Save the chart as PNG")},
        {A::referenceMenu, "Menu; Shift+F10",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Reference traces menu"), true},
        {A::help,
         "F1",
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Help and device information"),
         false,
         B::info,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Information"),
         QT_TRANSLATE_NOOP(
             "vesk::ScopeActions",
             "Help and device information (%1); hold or press %2 for the user manual"),
         {A::help}},
        {A::back, "Esc", QT_TRANSLATE_NOOP("vesk::ScopeActions", "Back / close")},
        {A::expand, nullptr, QT_TRANSLATE_NOOP("vesk::ScopeActions", "Show or hide buttons"), false,
         B::expand, QT_TRANSLATE_NOOP("vesk::ScopeActions", "Show or hide buttons"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Show / hide the controls")},
        {A::triggerSource, nullptr, QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger source"), true,
         B::triggerSource, QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger source"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger source: CH1 / CH2")},
        {A::triggerEdge, nullptr, QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger edge"), true,
         B::triggerEdge, QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger edge"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Trigger edge: rising / falling")},
        {A::channels,
         nullptr,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Channels shown"),
         true,
         B::channels,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Channels shown"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Channels shown (%1, %2)"),
         {A::channel1, A::channel2}},
        {A::math, nullptr, QT_TRANSLATE_NOOP("vesk::ScopeActions", "Math trace"), true, B::math,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Math trace"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Math trace")},
        {A::advanced,
         nullptr,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "XY and spectrum"),
         true,
         B::advanced,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "XY and spectrum"),
         QT_TRANSLATE_NOOP("vesk::ScopeActions",
                           "XY (%1) / spectrum (%2); hold or press %3 for the piano"),
         {A::xy, A::spectrum}},
        {A::piano,
         nullptr,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "Piano"),
         false,
         {},
         nullptr,
         nullptr,
         {},
         B::advanced},
        {A::userManual,
         nullptr,
         QT_TRANSLATE_NOOP("vesk::ScopeActions", "User manual"),
         false,
         {},
         nullptr,
         nullptr,
         {},
         B::info},
    };
    return table;
}

} // namespace

ScopeActions::ScopeActions(QWidget* keysOn, std::function<void(ScopeAction)> run)
    : QObject(keysOn) {
    for (const Spec& spec : specs()) {
        auto* command = new ScopeCommand(spec.id, this);
        command->setText(tr(spec.text));
        if (spec.keys) {
            command->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(spec.keys)));
            // A key of the screen acts while the focus is on it or inside it, so not under a
            // dialog or another screen, and a text field keeps the keys it types.
            command->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // A key held down acts once (run/stop must not flicker on and off), but a step.
            command->setAutoRepeat(steps(spec.id));
            keysOn->addAction(command);
        }
        command->accessibleName_ = spec.name ? tr(spec.name) : QString();
        command->chartOnly_ = spec.chartOnly;
        command->button_ = spec.button;
        command->heldButton_ = spec.heldButton;
        connect(command, &QAction::triggered, this, [run, id = spec.id] { run(id); });
        commands_.push_back(command);
    }
    // The tooltips name the keys of other commands too: they are set once every key is.
    for (std::size_t i = 0; i < specs().size(); ++i) {
        const Spec& spec = specs()[i];
        if (!spec.tip)
            continue;
        QString tip = tr(spec.tip);
        for (ScopeAction key : spec.tipKeys)
            tip = tip.arg(command(key)->keyName());
        // A button's long press has a key of its own, named after the commands' keys.
        if (spec.button && forHeldButton(*spec.button))
            tip = tip.arg(LongPress::keyName());
        commands_[i]->setToolTip(tip);
    }
}

ScopeCommand* ScopeActions::command(ScopeAction id) const {
    for (ScopeCommand* c : commands_)
        if (c->id() == id)
            return c;
    return nullptr;
}

ScopeCommand* ScopeActions::forButton(ControlButton button) const {
    for (ScopeCommand* c : commands_)
        if (c->button() == button)
            return c;
    return nullptr;
}

ScopeCommand* ScopeActions::forHeldButton(ControlButton button) const {
    for (ScopeCommand* c : commands_)
        if (c->heldButton() == button)
            return c;
    return nullptr;
}

void ScopeActions::setShowsChart(bool shows) {
    for (ScopeCommand* c : commands_)
        if (c->chartOnly())
            c->setEnabled(shows);
}

std::vector<ShortcutRow> ScopeActions::keyRows() const {
    std::vector<ShortcutRow> rows;
    for (const ScopeCommand* c : commands_)
        if (!c->shortcut().isEmpty())
            rows.push_back({c->keyText(), c->text()});
    return rows;
}

} // namespace vesk
