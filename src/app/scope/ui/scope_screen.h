#pragma once

#include "scope/save_entry.h"
#include "settings/observable.h"
#include "shell/ui/screen.h"

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QScrollArea;

namespace vesk {

class GestureArea;
class MeasurementOverlay;
class ReferenceTraces;
class ScaleReadout;
class ScopeChart;
class ScopeControlBar;
class ScopeActions;
class ScopeScreenState;
enum class ScopeAction;
struct ShortcutRow;
class ZoomOverlay;

// What the oscilloscope screen shows of other features, built by whoever assembles the screen and
// asked for when first shown: the generator's panel for the strip below the chart, and the DC
// views in place of the chart. The reference slots (none: the chart has no reference menu) live
// as long as the screen's state. The saves in other formats are offered beside the CSV while a
// frame is held: in the chart's menu and under their keys.
struct ScopeScreenParts {
    std::function<QWidget*(QWidget* parent)> generatorPanel;
    std::function<QWidget*(QWidget* parent)> dcViews;
    ReferenceTraces* references = nullptr;
    ScopeSaveEntries saveEntries;
};

// The oscilloscope screen: the chart (or the DC views) in the gesture area with the overlays, the
// control bar and the scale read-out on top, and the generator strip below.
class ScopeScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int generatorStripHeight = 100;
    static constexpr int readoutMargin = 10;

    // Takes the state over and opens it.
    ScopeScreen(const ScreenContext& context, ScopeScreenState* state, ScopeScreenParts parts,
                QWidget* parent = nullptr);
    ~ScopeScreen() override;

    void dispose() override;
    // What the chart area shows (traces, grid, read-out) at the window's pixel size.
    QImage chartImage() const;
    ScopeScreenState& state() const { return *state_; }
    // The screen's commands: its keys, the control bar's buttons and the help's key table.
    const ScopeActions& actions() const { return *actions_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A control change: everything is rebuilt from the state.
    void rebuild();
    // A new frame: only what shows the frame is repainted.
    void refreshFrame();
    void layoutLayers();
    // The overlay's signals go to the state, once (the control bar triggers the commands).
    void connectControls();
    void rebuildControlBar();
    void rebuildMeasurement();
    void rebuildGenerator();
    // The DC views in place of the chart (built when first shown).
    void refreshDcViews();
    // Runs a command of the table (a key, a button).
    void run(ScopeAction action);
    // Reads out what a key changed, wherever the screen reader's focus is.
    void announce(ScopeAction action);
    // The right button's menu of the reference slots and the saves, over the time display only.
    void showReferenceMenu(QWidget* source, QPoint position);
    // The saves of the held frame: the CSV and those handed in, enabled while a frame is held.
    void addSaveEntries(QMenu* menu);
    void refreshSaveEntries();
    std::vector<ShortcutRow> keyRows() const;

    ScopeScreenState* state_;
    ScopeActions* actions_;
    GestureArea* gestureArea_;
    ScopeChart* chart_;
    MeasurementOverlay* measurement_;
    ZoomOverlay* zoomOverlay_;
    ScopeControlBar* controlBar_;
    ScaleReadout* readout_;
    QScrollArea* generatorStrip_;
    ScopeScreenParts parts_;
    QWidget* generator_ = nullptr; // built when first shown
    QWidget* dcViews_ = nullptr;   // built when first shown
    // One for each of parts_.saveEntries.
    std::vector<QAction*> saveActions_;
    Subscription settingsSubscription_;
};

} // namespace vesk
