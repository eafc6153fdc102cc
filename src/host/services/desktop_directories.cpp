#include "services/desktop_directories.h"

#include "common/debug_log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::host {

QString DesktopDirectories::documentsDir() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString DesktopDirectories::appDataDir() const {
    // The window's folder by its names, not the asking program's: where AppDataLocation puts the
    // window's files, also when the command-line program asks.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString dir = base.isEmpty()
                            ? QString()
                            : base + QLatin1Char('/') + QLatin1String(organizationName) +
                                  QLatin1Char('/') + QLatin1String(windowApplicationName);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        debugLog(QStringLiteral("Directories: cannot create the data folder %1").arg(dir));
        return {};
    }
    return dir;
}

QString DesktopDirectories::privateTempDir() const {
    // The per-user runtime directory is private already; our folder inside it is made 0700 too, and
    // anything there that is not a directory of ours (a planted link, say) is refused.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString base2 = base.isEmpty() ? QDir::tempPath() : base;
    const QString dir = base2 + QStringLiteral("/vesk_scope-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        debugLog(QStringLiteral("Directories: cannot create %1").arg(dir));
        return {};
    }
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) {
        debugLog(
            QStringLiteral("Directories: %1 is not a private directory of this user").arg(dir));
        return {};
    }
    return dir;
}

} // namespace vesk::host
