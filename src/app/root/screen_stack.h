#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace vesk {

class Screen;

// The window's stack of screens. "replace" disposes every screen on the stack and makes the new one
// the only one; "open" puts a screen on top of the current one, which stays underneath unchanged
// until the top one closes.
class ScreenStack : public QWidget {
    Q_OBJECT
public:
    explicit ScreenStack(QWidget* parent = nullptr);
    ~ScreenStack() override;

    // Takes ownership of the screen.
    void replace(Screen* screen);
    void open(Screen* screen);
    // Takes the given screen off the stack (if it is on it) and disposes it; the one beneath shows.
    void close(Screen* screen);

    Screen* top() const;
    int depth() const { return static_cast<int>(screens_.size()); }

signals:
    void topChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void dispose(Screen* screen);
    void showTop();

    QList<QPointer<Screen>> screens_;
    QHash<const Screen*, QPointer<QWidget>> lastFocus_;
};

} // namespace vesk
