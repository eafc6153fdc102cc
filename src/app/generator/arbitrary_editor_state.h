#pragma once

// The arbitrary-waveform editor's state: one period of 256 eight-bit samples for one of the
// generator's four slots, edited by free drawing, by dragging 16 fixed anchors through which a
// smooth curve is laid, by the Fourier sliders, or by importing a file; with undo, the read of the
// slot's current contents from the device, and the upload that saves it.

#include "device/device.h"
#include "dsp/fft_utils.h"
#include "shell/screen_context.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

struct ArbitraryEditorInputs {
    int slot = 0; // 0..3, shown as 1..4
    std::shared_ptr<Device> device;
    // The scope's cached copy of the slot; used only when it holds exactly 256 samples.
    std::optional<std::vector<int>> initialSamples;
    // Receives the samples after a successful save, just before the editor closes.
    std::function<void(const std::vector<int>&)> onSaved;
};

enum class ArbEditMode { freeDraw, pointEdit };
enum class FourierComponent { cosine, sine };

class ArbitraryEditorState : public QObject {
    Q_OBJECT
public:
    static constexpr int sampleCount = 256;
    static constexpr int maxSample = 255;
    static constexpr int midSample = 128;
    static constexpr int anchorCount = 16;
    static constexpr int undoLimit = 30;
    // A point-edit press grabs the nearest anchor only this close to it, horizontally.
    static constexpr double grabDistance = 28.0;
    static constexpr int harmonicCount = 32;
    static constexpr double sliderLimit = 1.5;
    static constexpr double coefficientLimit = 192.0;
    // Slider values this close to the centre snap to zero.
    static constexpr double deadZone = 0.05;

    ArbitraryEditorState(const ScreenContext& context, ArbitraryEditorInputs inputs,
                         QObject* parent = nullptr);
    ~ArbitraryEditorState() override;

    // Reads the slot's current contents from the device (once, right after construction).
    QCoro::Task<> loadFromDevice();
    // The screen went away: results that arrive later are dropped.
    void dispose();

    int slot() const { return inputs_.slot; }
    const std::vector<int>& samples() const { return samples_; }
    const std::array<int, anchorCount>& anchorX() const { return anchorX_; }
    const std::array<double, anchorCount>& anchorY() const { return anchorY_; }
    ArbEditMode editMode() const { return editMode_; }
    bool isDirty() const { return dirty_; }
    bool isSaving() const { return saving_; }
    bool isLoading() const { return loading_; }
    bool canUndo() const { return !undoStack_.empty(); }
    int undoDepth() const { return static_cast<int>(undoStack_.size()); }
    bool showsFourier() const { return showFourier_; }
    FourierComponent fourierComponent() const { return fourierComponent_; }
    const std::optional<std::vector<Complex>>& spectrum() const { return spectrum_; }

    void setEditMode(ArbEditMode mode);

    // Drags on the canvas of the given size; they draw or move an anchor by the mode at the time.
    void dragStart(QPointF point, QSizeF canvas);
    void dragUpdate(QPointF point, QSizeF canvas);
    void dragEnd();

    void undo();

    // Uploads the samples to the slot; on success hands them to the opener and closes.
    QCoro::Task<> save();
    // Every way back asks this first: leaves at once when nothing is unsaved, else asks.
    QCoro::Task<> requestBack();

    // The Fourier panel.
    void toggleFourierPanel();
    void setFourierComponent(FourierComponent component);
    double harmonicSliderValue(int k) const;
    // One undo snapshot per slider drag, at its start.
    void beginHarmonicDrag(int k);
    void setHarmonicComponent(int k, double sliderValue);
    void zeroHarmonic(int k);
    // The DC column has no sine part.
    bool isHarmonicEnabled(int k) const {
        return !(k == 0 && fourierComponent_ == FourierComponent::sine);
    }

    // Files.
    QCoro::Task<> importFile();
    QCoro::Task<> backupToFile();

    // Coordinate mapping of the canvas.
    static int xToIndex(double x, double width);
    static int yToValue(double y, double height);

signals:
    // The samples or the anchors changed (also in place, during a stroke or a drag).
    void samplesChanged();
    // Anything else the screen shows: undo, mode, loading, saving, the Fourier panel.
    void controlsChanged();

private:
    void freeDrawStart(QPointF point, QSizeF canvas);
    void freeDrawUpdate(QPointF point, QSizeF canvas);
    void freeDrawEnd();
    void applyDrawPoint(int index, int value);
    void pointEditStart(QPointF point, QSizeF canvas);
    void pointEditUpdate(QPointF point, QSizeF canvas);
    void initAnchorsFromSamples();
    void resampleFromAnchors();
    void onSamplesChanged();
    void replaceSamples(std::vector<int> samples);
    void pushUndo();
    void computeSpectrum();
    void reconstructFromSpectrum();
    QByteArray sampleBytes() const;

    ScreenContext context_;
    ArbitraryEditorInputs inputs_;
    std::vector<int> samples_;
    std::array<int, anchorCount> anchorX_{};
    std::array<double, anchorCount> anchorY_{};
    ArbEditMode editMode_ = ArbEditMode::freeDraw;
    bool dirty_ = false;
    bool saving_ = false;
    bool loading_ = true;
    std::optional<int> dragAnchor_;
    std::map<int, int> strokeValues_;
    std::optional<int> lastDrawIndex_;
    int lastDrawValue_ = 0;
    bool showFourier_ = false;
    FourierComponent fourierComponent_ = FourierComponent::cosine;
    std::optional<std::vector<Complex>> spectrum_;
    std::deque<std::vector<int>> undoStack_;
    bool open_ = true;
};

} // namespace vesk
