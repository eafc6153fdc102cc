#pragma once

#include "generator/arbitrary_editor_state.h"
#include "shell/ui/screen.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vesk {

class BusyIndicator;

// Draws one period of samples on the editor's canvas: a faint ground, an 8 x 8 grid, the centre
// line, the waveform, and in point edit the anchors.
struct WaveformPainter {
    const std::vector<int>& samples;
    // The anchors' sample indices and values, or none outside point edit.
    const std::array<int, ArbitraryEditorState::anchorCount>* anchorX = nullptr;
    const std::array<double, ArbitraryEditorState::anchorCount>* anchorY = nullptr;
    QColor accent;

    void paint(QPainter& painter, QSizeF size) const;
};

// The drawing surface: every press, move and release goes to the state with the canvas size.
class WaveformCanvas : public QWidget {
    Q_OBJECT
public:
    explicit WaveformCanvas(ArbitraryEditorState& state, QWidget* parent = nullptr);
    // The anchor the keyboard moves.
    int chosenAnchor() const { return chosen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Left/Right choose an anchor, Up/Down (Page Up/Down by 16) move it: point edit by keyboard.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointF anchorPoint(int k) const;
    void moveAnchorTo(double level);

    ArbitraryEditorState& state_;
    bool dragging_ = false;
    int chosen_ = 0;
};

// A vertical slider of -1.5 .. +1.5 for one Fourier coefficient, in the column's colour.
class HarmonicSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int sliderHeight = 100;
    static constexpr int sliderWidth = 20;
    static constexpr int thumbRadius = 6;
    static constexpr int trackWidth = 3;

    explicit HarmonicSlider(QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    void setColor(const QColor& color);

signals:
    void dragStarted();
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Up/Down by a twentieth, Page Up/Down by a quarter, Delete to zero.
    void keyPressEvent(QKeyEvent* event) override;

private:
    double valueAt(double y) const;
    void moveTo(double value);

    double value_ = 0;
    QColor color_{Qt::white};
    bool dragging_ = false;
};

// The full-window arbitrary-waveform editor for one generator slot.
class ArbitrarySignalScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int canvasMargin = 16;
    static constexpr int fourierPanelHeight = 150;
    static constexpr int harmonicColumnWidth = 32;

    ArbitrarySignalScreen(const ScreenContext& context, ArbitraryEditorInputs inputs,
                          QWidget* parent = nullptr);
    ~ArbitrarySignalScreen() override;

    void dispose() override;
    ArbitraryEditorState& state() const { return *state_; }

private:
    QWidget* buildTitleBar();
    QWidget* buildFooter();
    QWidget* buildFourierPanel();
    QWidget* buildHarmonicColumn(int k, int columnWidth);
    void refreshControls();
    void refreshSliders();

    ArbitraryEditorState* state_;
    WaveformCanvas* canvas_ = nullptr;
    QProgressBar* loadingBar_ = nullptr;
    QToolButton* undoButton_ = nullptr;
    QToolButton* freeDrawButton_ = nullptr;
    QToolButton* pointEditButton_ = nullptr;
    QPushButton* fourierButton_ = nullptr;
    QWidget* componentToggle_ = nullptr;
    QPushButton* cosButton_ = nullptr;
    QPushButton* sinButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    BusyIndicator* saveSpinner_ = nullptr;
    QWidget* fourierPanel_ = nullptr;
    QScrollArea* fourierScroll_ = nullptr;
    QWidget* columnsHost_ = nullptr;
    QHBoxLayout* columnsRow_ = nullptr;
    std::vector<HarmonicSlider*> sliders_;
    std::vector<QToolButton*> harmonicLabels_;
};

} // namespace vesk
