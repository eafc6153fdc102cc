#include "main_window.h"
#include "root/app_entry.h"
#include "services/desktop_directories.h"
#include "services/register_services.h"
#include "stall_monitor.h"
#include "startup_trace.h"
#include "ui_language.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    vesk::host::traceStartupIfAsked();
    QApplication::setOrganizationName(QLatin1String(vesk::host::organizationName));
    QApplication::setApplicationName(QLatin1String(vesk::host::windowApplicationName));
    QApplication::setApplicationDisplayName(QStringLiteral("Vesk Scope"));
    QApplication::setApplicationVersion(QStringLiteral(VESK_PROJECT_VERSION));

    // The command line is read before the window system is touched, so that --help and
    // --version work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Oscilloscope, signal generator and multimeter for the Vesk network instrument."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Open the oscilloscope on the built-in demo device."));
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral(
            "Connect to the device at <address> (host, IPv4 or [IPv6], optionally :port)."),
        QStringLiteral("address"));
    parser.addPositionalArgument(
        QStringLiteral("session"),
        QStringLiteral("A session file (.vesksession) to open without a device."),
        QStringLiteral("[FILE.vesksession]"));
    parser.addOption(demo);
    parser.addOption(device);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "vesk_scope: %s\nTry 'vesk_scope --help'.\n",
                     qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("vesk_scope"));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("vesk_scope %s\n", VESK_PROJECT_VERSION);
        return 0;
    }
    if (parser.isSet(demo) && parser.isSet(device)) {
        std::fputs("vesk_scope: --demo and --device cannot be used together\n", stderr);
        return 2;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1 || (!files.isEmpty() && (parser.isSet(demo) || parser.isSet(device)))) {
        std::fprintf(stderr, "vesk_scope: unexpected argument '%s'\nTry 'vesk_scope --help'.\n",
                     qPrintable(files.last()));
        return 2;
    }
    vesk::StartOptions options;
    options.demo = parser.isSet(demo);
    if (parser.isSet(device))
        options.device = parser.value(device).trimmed();
    if (!files.isEmpty())
        options.session = files.first();

    // Qt 6.4's ffmpeg media backend crashes without a sound device; GStreamer plays the beep.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("com.quorvel.VeskScope"));
    QApplication::setQuitOnLastWindowClosed(true);
    // Read as PNG by name: an icon left to guess its format loads every image-format plug-in
    // (and the SVG and JPEG libraries behind them) to ask each whether the file is theirs.
    QImageReader icon(QStringLiteral(":/assets/icon/app_icon.png"), "png");
    icon.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    vesk::host::installUiLanguage(); // before any text is shown

    vesk::host::MainWindow window;
    QPointer<QWidget> windowPtr(&window);
    vesk::host::registerPlatformServices([windowPtr] { return windowPtr.data(); });
    vesk::runApp(window, options); // loads the settings before anything is drawn
    window.show();
    std::unique_ptr<vesk::host::StallMonitor> stalls;
    if (qEnvironmentVariableIsSet("VESK_STALL_REPORT"))
        stalls = std::make_unique<vesk::host::StallMonitor>();
    return app.exec();
}
