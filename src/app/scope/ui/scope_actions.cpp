#include "scope/ui/scope_actions.h"

#include <QWidget>

namespace vesk {

namespace {

#define T(text) QT_TRANSLATE_NOOP("vesk::ScopeActions", text)

using B = ControlButton;

// Each command once. The tooltip is one sentence with the keys of tipKeys as its arguments, so
// that a translation may move them; a button-only command is read by its button's name.
struct Spec {
    ScopeAction id;
    const char* keys; // QKeySequence's portable form; nullptr for none
    const char* text;
    bool chartOnly = false;
    std::optional<ControlButton> button = {};
    const char* name = nullptr; // the button's accessible name
    const char* tip = nullptr;
    std::vector<ScopeAction> tipKeys = {};
    std::optional<ControlButton> heldButton = {};
};

using A = ScopeAction;

const std::vector<Spec>& specs() {
    static const std::vector<Spec> table{
        {A::runStop, "Space", T("Run / stop"), false, B::run, T("Run / stop"),
         T("Run / single / stop (%1); single shot (%2); when stopped, hold or right-click to save "
           "CSV (%3)"),
         {A::runStop, A::single, A::saveCsv}},
        {A::single, "S", T("Single shot")},
        {A::triggerMode, "T", T("Trigger mode"), true, B::triggerMode, T("Trigger gesture mode"),
         T("Trigger mode (%1); trigger level %2 / %3, trigger point %4 / %5"),
         {A::triggerMode, A::triggerLevelUp, A::triggerLevelDown, A::triggerEarlier,
          A::triggerLater}},
        {A::offsetMode, "O", T("Offset mode"), true, B::offsetMode, T("Offset gesture mode"),
         T("Offset mode (%1); move its trace %2 / %3"),
         {A::offsetMode, A::offsetUp, A::offsetDown}},
        {A::scaleMode, "Z", T("Scale (zoom) mode"), true, B::scaleMode, T("Scale gesture mode"),
         T("Scale mode (%1); time base %2 / %3, CH1 %4 / %5, CH2 %6 / %7"),
         {A::scaleMode, A::timebaseShorter, A::timebaseLonger, A::ch1ScaleFiner,
          A::ch1ScaleCoarser, A::ch2ScaleFiner, A::ch2ScaleCoarser}},
        {A::timebaseLonger, "Ctrl+Right", T("More time per division"), true},
        {A::timebaseShorter, "Ctrl+Left", T("Less time per division"), true},
        {A::ch1ScaleFiner, "Up", T("CH1: fewer volts per division"), true},
        {A::ch1ScaleCoarser, "Down", T("CH1: more volts per division"), true},
        {A::ch2ScaleFiner, "Ctrl+Up", T("CH2: fewer volts per division"), true},
        {A::ch2ScaleCoarser, "Ctrl+Down", T("CH2: more volts per division"), true},
        {A::triggerLevelUp, "Shift+Up", T("Trigger level up"), true},
        {A::triggerLevelDown, "Shift+Down", T("Trigger level down"), true},
        {A::triggerLater, "Shift+Right", T("Trigger point right"), true},
        {A::triggerEarlier, "Shift+Left", T("Trigger point left"), true},
        {A::offsetUp, "Alt+Up", T("Offset mode's trace up"), true},
        {A::offsetDown, "Alt+Down", T("Offset mode's trace down"), true},
        {A::channel1, "1", T("CH1 only / both channels"), true},
        {A::channel2, "2", T("CH2 only / both channels"), true},
        {A::cursors, "M", T("Measurement cursors"), true, B::measure, T("Measurement cursors"),
         T("Measurement cursors (%1)"), {A::cursors}},
        {A::spectrum, "F", T("Spectrum (FFT)"), true},
        {A::xy, "X", T("XY display"), true},
        {A::generator, "G", T("Signal generator"), false, B::generator, T("Signal generator"),
         T("Signal generator (%1)"), {A::generator}},
        {A::multimeter, "V", T("Multimeter / trend"), false, B::multimeter, T("Multimeter"),
         T("Multimeter / trend (%1)"), {A::multimeter}},
        {A::saveCsv, "Ctrl+S", T("Save the held trace as CSV"), false, {}, nullptr, nullptr, {},
         B::run},
        {A::savePng, "Ctrl+Shift+S", T("Save the chart as PNG")},
        {A::help, "F1", T("Help and device information"), false, B::info, T("Information"),
         T("Help and device information (%1); hold for the user manual"), {A::help}},
        {A::back, "Esc", T("Back / close")},
        {A::expand, nullptr, T("Show or hide buttons"), false, B::expand, T("Show or hide buttons"),
         T("Show / hide the controls")},
        {A::triggerSource, nullptr, T("Trigger source"), true, B::triggerSource,
         T("Trigger source"), T("Trigger source: CH1 / CH2")},
        {A::triggerEdge, nullptr, T("Trigger edge"), true, B::triggerEdge, T("Trigger edge"),
         T("Trigger edge: rising / falling")},
        {A::channels, nullptr, T("Channels shown"), true, B::channels, T("Channels shown"),
         T("Channels shown (%1, %2)"), {A::channel1, A::channel2}},
        {A::math, nullptr, T("Math trace"), true, B::math, T("Math trace"), T("Math trace")},
        {A::advanced, nullptr, T("XY and spectrum"), true, B::advanced, T("XY and spectrum"),
         T("XY (%1) / spectrum (%2); hold for the piano"), {A::xy, A::spectrum}},
        {A::piano, nullptr, T("Piano"), false, {}, nullptr, nullptr, {}, B::advanced},
        {A::userManual, nullptr, T("User manual"), false, {}, nullptr, nullptr, {}, B::info},
    };
    return table;
}

#undef T

} // namespace

ScopeActions::ScopeActions(QWidget* keysOn, std::function<void(ScopeAction)> run)
    : QObject(keysOn) {
    for (const Spec& spec : specs()) {
        auto* command = new ScopeCommand(spec.id, this);
        command->setText(tr(spec.text));
        if (spec.keys) {
            command->setShortcut(QKeySequence(QString::fromLatin1(spec.keys)));
            // A key of the screen acts while the focus is on it or inside it, so not under a
            // dialog or another screen, and a text field keeps the keys it types.
            command->setShortcutContext(Qt::WidgetWithChildrenShortcut);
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
            tip = tip.arg(command(key)->keyText());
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
