#include "main_window.h"
#include "services/register_services.h"
#include "root/app_entry.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("vesk"));
    QApplication::setApplicationName(QStringLiteral("vesk_scope"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vesk Scope"));
    QApplication::setApplicationVersion(QStringLiteral(VESK_PROJECT_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon/app_icon.png")));

    vesk::host::MainWindow window;
    QPointer<QWidget> windowPtr(&window);
    vesk::host::registerPlatformServices([windowPtr] { return windowPtr.data(); });
    vesk::runApp(window); // loads the settings before anything is drawn
    window.show();
    return app.exec();
}
