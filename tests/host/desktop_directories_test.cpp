#include "services/desktop_directories.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vesk::host {
namespace {

// The data folder is the window's whichever program asks: the command-line program finds the
// through calibration the window kept (and the window the one a script took).
TEST(DesktopDirectories, TheDataFolderIsTheWindowsWhicheverProgramAsks) {
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();

    QCoreApplication::setOrganizationName(QLatin1String(organizationName));
    QCoreApplication::setApplicationName(QLatin1String(windowApplicationName));
    const QString window = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(DesktopDirectories().appDataDir(), window);
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("vesk_cli"));
    EXPECT_EQ(DesktopDirectories().appDataDir(), window);
    EXPECT_EQ(window, home.path() + QStringLiteral("/vesk/vesk_scope"));

    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    if (before.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", before);
}

} // namespace
} // namespace vesk::host
