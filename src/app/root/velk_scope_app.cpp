#include "root/velk_scope_app.h"

#include "common/ui/keyboard.h"
#include "common/ui/style_kit.h"
#include "connection/connection_route.h"
#include "connection/connection_screen_state.h"
#include "connection/device_memory.h"
#include "connection/ui/connection_screen.h"
#include "device/offline_device.h"
#include "generator/arbitrary_editor_route.h"
#include "generator/ui/arbitrary_signal_screen.h"
#include "piano/piano_route.h"
#include "piano/ui/piano_screen.h"
#include "platform/services.h"
#include "response/response_route.h"
#include "response/ui/response_screen.h"
#include "root/app_entry.h"
#include "root/notice_bar.h"
#include "root/qt_presenter.h"
#include "root/scope_assembly.h"
#include "root/screen_stack.h"
#include "root/stack_navigator.h"
#include "scope/scope_route.h"
#include "session/session_keeper.h"
#include "session/session_route.h"
#include "settings/app_colors.h"
#include "settings/settings_routes.h"
#include "settings/ui/gesture_help_dialog.h"
#include "settings/ui/settings_dialog.h"

#include <QApplication>
#include <QFileInfo>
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
      navigator_(std::make_unique<StackNavigator>(*screens_, routeBuilders())) {
    setObjectName(QStringLiteral("velkScopeApp"));
    setWindowTitle(QString::fromLatin1(title));
    style::fillGround(this, AppColors::backgroundColor());
    keyboard::install();
    // A setting that cannot be stored still applies until the program closes; saying so once is
    // enough, every later change would fail for the same reason.
    platform::Registry::instance().preferences().setStoreFailureListener(
        [this, told = false](const QString& reason) mutable {
            if (std::exchange(told, true))
                return;
            presenter_->showNotice(tr("Settings are not kept for the next start: %1").arg(reason));
        });
    if (options.session)
        openSessionFile(*options.session);
    else if (options.demo)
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

StackNavigator::Builders VelkScopeApp::routeBuilders() {
    // Built when the route opens: the presenter and the navigator exist by then.
    const auto context = [this] { return ScreenContext{*presenter_, *navigator_}; };
    StackNavigator::Builders builders;
    builders
        .screen<ConnectionRoute>([this, context](const ConnectionRoute&) {
            // Its connection test tries every address on the network, the demo's name too.
            auto* home = new ConnectionScreen(context(), networkDevice);
            // The device that answered gets its oscilloscope in place of the connection screen.
            QObject::connect(
                &home->state(), &ConnectionScreenState::connected, home,
                [this](const QString& address) { navigator_->replace(ScopeRoute{address}); });
            return home;
        })
        .screen<ScopeRoute>([this, context](const ScopeRoute& scope) {
            return buildScopeScreen(context(), devices_.deviceFor(scope.ipAddress));
        })
        .screen<ArbitraryEditorRoute>([context](const ArbitraryEditorRoute& editor) {
            return new ArbitrarySignalScreen(
                context(), {editor.slot, editor.device, editor.initialSamples, editor.onSaved});
        })
        .screen<SessionRoute>([context](const SessionRoute& opened) {
            return buildScopeScreen(context(), std::make_shared<OfflineDevice>(), opened.session);
        })
        .screen<PianoRoute>(
            [context](const PianoRoute& piano) { return new PianoScreen(context(), piano); })
        .screen<ResponseRoute>([context](const ResponseRoute& response) {
            return new ResponseScreen(context(), response);
        });
    builders
        .dialog<SettingsRoute>(
            [this](const SettingsRoute&) { return new SettingsDialog(window()); })
        .dialog<DeviceInfoRoute>(
            [this](const DeviceInfoRoute& info) { return new GestureHelpDialog(info, window()); });
    return builders;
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

void VelkScopeApp::openSessionFile(const QString& path) {
    QString why;
    SessionRead read;
    if (const std::optional<QByteArray> bytes = SessionKeeper::readFile(path, why))
        read = readSessionFile(*bytes);
    else
        read.problem = why;
    if (!read.session) {
        // Nothing of it is shown: the program starts as it would without the file.
        navigator_->replace(ConnectionRoute{});
        presenter_->showNotice(
            tr("Session %1 not opened: %2").arg(QFileInfo(path).fileName(), read.problem));
        return;
    }
    navigator_->replace(SessionRoute{std::make_shared<const Session>(std::move(*read.session))});
}

void VelkScopeApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    screens_->setGeometry(rect());
    notices_->reposition();
}

} // namespace vesk
