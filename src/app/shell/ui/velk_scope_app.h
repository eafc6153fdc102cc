#pragma once

#include <QWidget>

namespace vesk {

class NoticeBar;
class Presenter;
class ScreenStack;

// The root of the window: the screen stack, the notice bar on top of it, and the presenter that
// state objects use. The background is the stored background colour, read when the root is built.
class VelkScopeApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* title = "Vesk Scope";

    explicit VelkScopeApp(QWidget* parent = nullptr);
    ~VelkScopeApp() override;

    ScreenStack& screens() const { return *screens_; }
    NoticeBar& notices() const { return *notices_; }
    Presenter& presenter() const { return *presenter_; }

    // The root that shows the given widget, or nullptr.
    static VelkScopeApp* of(const QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ScreenStack* screens_;
    NoticeBar* notices_;
    std::unique_ptr<Presenter> presenter_;
};

// The program's look: Fusion with a dark palette, blue as the primary colour, and the stored
// background colour as the window background. Applied to the whole application.
void applyAppTheme();

} // namespace vesk
