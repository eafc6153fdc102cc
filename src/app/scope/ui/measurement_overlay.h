#pragma once

#include "common/ui/pointer_gestures.h"
#include "scope/cycle_measurement.h"
#include "scope/measurements.h"
#include "scope/scope_types.h"
#include "signal/display_geometry.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace vesk {

class CardPanel;

// The overlay's inputs, in the order it declares them (the traces come with each frame).
struct MeasurementInputs {
    double cursorT1 = 64, cursorT2 = 192;
    double cursorV1 = 1, cursorV2 = -1;
    int measureMode = 1;
    QString timePerDivLabel = QStringLiteral("400us");
    double ch1VoltsPerDiv = 1, ch2VoltsPerDiv = 1, mathVoltsPerDiv = 1;
    double ch1Offset = 0, ch2Offset = 0, mathOffset = 0;
    MeasureType ch1MeasureType = MeasureType::pp, ch2MeasureType = MeasureType::pp;
    bool operator==(const MeasurementInputs&) const = default;
};

// Two time and two voltage cursors over the chart, dragged along their own axis in 30-pixel strips,
// and the statistics strip at the bottom. Gestures that are not cursor drags go on to the chart.
class MeasurementOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double stripHalfWidth = 15;

    // chart: where taps and drags that are not cursor drags go.
    MeasurementOverlay(PointerGestures::Handlers chart, QWidget* parent = nullptr);
    // Updates the cursors and the strip when the inputs differ from the last ones.
    void setInputs(const MeasurementInputs& inputs);
    // A new frame: the traces the statistics are taken of, the time base they were taken with, and
    // the period and duty cycle of each channel's whole frame.
    void setFrame(PointList ch1Points, PointList ch2Points, QString timePerDivLabel,
                  FrameCycles cycles = {});
    // While frames fail the statistics are of the last one: the strip is dimmed like the traces.
    void setStale(bool stale);
    bool isStale() const { return stale_; }

    // The cursors' positions on the overlay, which covers the chart's display.
    DisplayGeometry display() const { return DisplayGeometry::time(QRectF(rect())); }

    // The statistics strip's texts, left to right (for tests and accessibility).
    QStringList stripTexts() const;
    // The strip's panel, which hides the chart's clip marks under it.
    CardPanel* statsStrip() const { return strip_; }

signals:
    // A cursor dragged to a new position (time cursors in samples, voltage ones in divisions).
    void cursorT1Changed(double position);
    void cursorT2Changed(double position);
    void cursorV1Changed(double divisions);
    void cursorV2Changed(double divisions);
    void measureTypeChanged(int channel, vesk::MeasureType type);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { none, t1, t2, v1, v2, chart };
    void buildStrip();
    void updateStrip();
    void placeStrip();
    QColor cursorColor() const;
    void onPanStart(QPointF at);
    void onPanUpdate(QPointF at);

    MeasurementInputs in_;
    bool shown_ = false; // in_ is on the screen
    PointList ch1Points_, ch2Points_;
    FrameCycles cycles_;
    StatUnits ch1Units_, ch2Units_;
    bool stale_ = false;
    PointerGestures::Handlers chart_;
    PointerGestures* gestures_;
    Drag drag_ = Drag::none;
    QPointF lastDragAt_;

    QScrollArea* stripArea_ = nullptr;
    CardPanel* strip_ = nullptr;
    QWidget* veil_ = nullptr; // over the strip's items while they are stale
    QLabel* dt_ = nullptr;
    QLabel* freq_ = nullptr;
    QLabel* v1_ = nullptr;
    QLabel* v2_ = nullptr;
    QLabel* dv_ = nullptr;
    QToolButton* ch1Selector_ = nullptr;
    QLabel* ch1Value_ = nullptr;
    QToolButton* ch2Selector_ = nullptr;
    QLabel* ch2Value_ = nullptr;
};

} // namespace vesk
