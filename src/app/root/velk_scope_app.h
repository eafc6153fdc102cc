#pragma once

#include "device/device.h"
#include "root/stack_navigator.h"

#include <QWidget>

#include <memory>

namespace vesk {

class NoticeBar;
struct StartOptions;
class Presenter;
class Screen;
class ScreenStack;

// The root of the window and the program's composition root: the screen stack, the notice bar on
// top of it, the presenter and the navigator. It builds every screen and hands each the context
// it lives in. The background is the stored background colour, read when the root is built.
class VelkScopeApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* title = "Vesk Scope";

    explicit VelkScopeApp(QWidget* parent = nullptr);
    // Opens on the screen the command line goes to first: the demo device's oscilloscope is
    // built straight away, without the connection screen it would replace at once.
    explicit VelkScopeApp(const StartOptions& options, QWidget* parent = nullptr);
    ~VelkScopeApp() override;

    ScreenStack& screens() const { return *screens_; }
    NoticeBar& notices() const { return *notices_; }
    Presenter& presenter() const { return *presenter_; }
    Navigator& navigator() const { return *navigator_; }

    // Goes where the command line asked: the demo device, or the connection test of an address.
    void start(const StartOptions& options);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The oscilloscope on the session of the file without a device, or the connection screen
    // with a notice of why the file was not opened.
    void openSessionFile(const QString& path);
    // The screen or dialog of every route of every feature.
    StackNavigator::Builders routeBuilders();

    ScreenStack* screens_;
    NoticeBar* notices_;
    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<Navigator> navigator_;
    DeviceDirectory devices_;
};

// The program's look: Fusion with a dark palette, blue as the primary colour, and the stored
// background colour as the window background. Applied to the whole application.
void applyAppTheme();

} // namespace vesk
