#pragma once

#include "piano/piano_screen_state.h"
#include "shell/ui/screen.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace vesk {

// The 61 keys, painted; each pointer (mouse or touch point) that goes down on a key holds it
// until that pointer goes up, wherever it moved to.
class PianoKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit PianoKeyboard(PianoScreenState& state, QWidget* parent = nullptr);
    // The key under a point (black keys lie on top), or -1.
    int keyAt(QPointF point) const;
    QRect keyRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    // Left and Right choose a key, Space or Enter holds it while pressed.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void press(int pointer, QPointF point);
    void release(int pointer);
    void releaseAll();

    PianoScreenState& state_;
    QHash<int, int> pressed_; // pointer id -> key index
    int keyboardKey_ = 0;     // the key Left and Right moved to
};

// The small live scope: the preview samples of the shown channels on 7 divisions, no grid.
class MiniScope : public QWidget {
    Q_OBJECT
public:
    explicit MiniScope(PianoScreenState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PianoScreenState& state_;
};

class PianoScreen : public Screen {
    Q_OBJECT
public:
    PianoScreen(const ScreenContext& context, PianoRoute inputs, QWidget* parent = nullptr);
    ~PianoScreen() override;

    void dispose() override;
    PianoScreenState& state() const { return *state_; }
    PianoKeyboard* keyboard() const { return keyboard_; }

private:
    QWidget* buildTitleBar();
    QWidget* buildSpeedRow();
    void rebuildSongCards();
    void refresh();

    PianoScreenState* state_;
    QToolButton* previewButton_ = nullptr;
    QStackedWidget* songPanel_ = nullptr;
    QWidget* cardsHost_ = nullptr;
    QHBoxLayout* cardsRow_ = nullptr;
    std::vector<QPushButton*> cards_;
    std::vector<Song> cardSongs_;
    int cardsSerial_ = -1;             // the library reading the cards show
    std::optional<bool> shownPreview_; // what the preview's widgets were last set to
    QWidget* previewDivider_ = nullptr;
    MiniScope* preview_ = nullptr;
    QLabel* speedText_ = nullptr;
    QSlider* speedSlider_ = nullptr;
    PianoKeyboard* keyboard_ = nullptr;
};

} // namespace vesk
