#include "root/velk_scope_app.h"

#include "common/ui/keyboard.h"
#include "connection/connection_screen_state.h"
#include "connection/device_memory.h"
#include "connection/ui/connection_screen.h"
#include "generator/ui/arbitrary_signal_screen.h"
#include "piano/ui/piano_screen.h"
#include "platform/services.h"
#include "root/app_entry.h"
#include "root/notice_bar.h"
#include "root/qt_presenter.h"
#include "root/scope_assembly.h"
#include "root/screen_stack.h"
#include "root/stack_navigator.h"
#include "settings/app_colors.h"
#include "settings/ui/gesture_help_dialog.h"
#include "settings/ui/settings_dialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QResizeEvent>
#include <QStyleFactory>

#include <stdexcept>
#include <utility>

namespace vesk {

namespace {
const QColor primaryBlue(0x21, 0x96, 0xF3);
}

void applyAppTheme() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (QFontDatabase::families().contains(QStringLiteral("Roboto"))) {
        QFont font(QStringLiteral("Roboto"));
        font.setPointSizeF(QApplication::font().pointSizeF());
        QApplication::setFont(font);
    }

    const QColor background = AppColors::backgroundColor();
    const QColor surface = background.lighter(135);
    const QColor text(0xE6, 0xE1, 0xE5);
    const QColor disabledText(0x80, 0x7A, 0x88);
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, background.lighter(115));
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, primaryBlue);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, primaryBlue.lighter(130));
    p.setColor(QPalette::Light, surface.lighter(130));
    p.setColor(QPalette::Midlight, surface.lighter(115));
    p.setColor(QPalette::Mid, surface.darker(120));
    p.setColor(QPalette::Dark, background.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    QApplication::setPalette(p);
}

VelkScopeApp::VelkScopeApp(QWidget* parent) : VelkScopeApp(StartOptions{}, parent) {}

VelkScopeApp::VelkScopeApp(const StartOptions& options, QWidget* parent)
    : QWidget(parent), screens_(new ScreenStack(this)), notices_(new NoticeBar(this)),
      presenter_(std::make_unique<QtPresenter>(this)),
      navigator_(std::make_unique<StackNavigator>(
          *screens_,
          StackNavigator::Factory{[this](const Route& route) { return makeScreen(route); },
                                  [this](const Route& route) { return makeDialog(route); }})) {
    setObjectName(QStringLiteral("velkScopeApp"));
    setWindowTitle(QString::fromLatin1(title));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppColors::backgroundColor());
    setPalette(p);
    keyboard::install();
    // A setting that cannot be stored still applies until the program closes; saying so once is
    // enough, every later change would fail for the same reason.
    platform::Registry::instance().preferences().setStoreFailureListener(
        [this, told = false](const QString& reason) mutable {
            if (std::exchange(told, true))
                return;
            presenter_->showNotice(tr("Settings are not kept for the next start: %1").arg(reason));
        });
    if (options.demo)
        navigator_->replace(ScopeRoute{demoDeviceAddress()});
    else
        navigator_->replace(ConnectionRoute{});
}

VelkScopeApp::~VelkScopeApp() {
    try {
        platform::Registry::instance().preferences().setStoreFailureListener({});
    } catch (const std::logic_error&) {
        // The services went first (a test's teardown): nothing is left to listen to.
    }
    // Screens go first: they may still talk to the presenter while they are disposed.
    delete screens_;
}

Screen* VelkScopeApp::makeScreen(const Route& route) {
    const ScreenContext context{*presenter_, *navigator_};
    struct Builder {
        const ScreenContext& context;
        DeviceDirectory& devices;
        Screen* operator()(const ConnectionRoute&) const { return new ConnectionScreen(context); }
        Screen* operator()(const ScopeRoute& scope) const {
            return buildScopeScreen(context, devices.deviceFor(scope.ipAddress));
        }
        Screen* operator()(const SettingsRoute&) const { return nullptr; }
        Screen* operator()(const DeviceInfoRoute&) const { return nullptr; }
        Screen* operator()(const ArbitraryEditorRoute& editor) const {
            return new ArbitrarySignalScreen(
                context, {editor.slot, editor.device, editor.initialSamples, editor.onSaved});
        }
        Screen* operator()(const PianoRoute& piano) const {
            return new PianoScreen(context, piano);
        }
    };
    return std::visit(Builder{context, devices_}, route);
}

void VelkScopeApp::start(const StartOptions& options) {
    auto* home = qobject_cast<ConnectionScreen*>(screens_->top());
    if (!home)
        return;
    if (options.demo) {
        home->state().enterDemoMode();
    } else if (options.device) {
        home->setAddress(*options.device);
        home->state().connectTo(DeviceMemory::extractDeviceId(*options.device), std::nullopt);
    }
}

QDialog* VelkScopeApp::makeDialog(const Route& route) {
    struct Builder {
        QWidget* window;
        QDialog* operator()(const SettingsRoute&) const { return new SettingsDialog(window); }
        QDialog* operator()(const DeviceInfoRoute& info) const {
            return new GestureHelpDialog(info, window);
        }
        QDialog* operator()(const ConnectionRoute&) const { return nullptr; }
        QDialog* operator()(const ScopeRoute&) const { return nullptr; }
        QDialog* operator()(const ArbitraryEditorRoute&) const { return nullptr; }
        QDialog* operator()(const PianoRoute&) const { return nullptr; }
    };
    return std::visit(Builder{window()}, route);
}

void VelkScopeApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    screens_->setGeometry(rect());
    notices_->reposition();
}

} // namespace vesk
