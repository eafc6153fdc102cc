#include "common/save_file.h"

#include "common/debug_log.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vesk {

QString diskFullReason() {
    return QCoreApplication::translate("SaveFile", "the disk is full");
}

// The system says "No space left on device"; the program says it in its own words.
QString fileErrorReason(const QFileDevice& file) {
    if (file.error() == QFileDevice::ResourceError)
        return diskFullReason();
    return file.errorString();
}

std::optional<QString> syncToDisk(QFileDevice& file) {
    const int handle = file.handle();
    if (handle < 0)
        return file.errorString();
#if defined(Q_OS_WIN)
    if (::_commit(handle) == 0)
        return std::nullopt;
#elif defined(Q_OS_DARWIN)
    if (::fsync(handle) == 0)
        return std::nullopt;
#else
    if (::fdatasync(handle) == 0)
        return std::nullopt;
#endif
    const int error = errno;
    if (error == EINVAL || error == EROFS)
        return std::nullopt; // not a file on a disk: nothing that a power cut could take
    if (error == ENOSPC)
        return diskFullReason();
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileErrorReason(file);
    // The last buffered bytes reach the disk only at the flush. QSaveFile::commit() flushes as
    // well but renames the file into place even when that flush failed (a full disk), so a small
    // file would replace the good one empty: the flush is checked here, before any rename.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = fileErrorReason(file);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return fileErrorReason(file);
    return std::nullopt;
}

int removeStaleTemporaries(const QString& folder,
                           const std::function<bool(const QString& fileName)>& ownName) {
    if (folder.isEmpty())
        return 0;
    // QSaveFile names its copy after the file with six random letters or digits appended.
    static const QRegularExpression temporary(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = temporary.match(name);
        if (!match.hasMatch() || !ownName(match.captured(1)))
            continue;
        QFile file(QDir(folder).filePath(name));
        if (file.remove())
            ++removed;
        else
            debugLog(QStringLiteral("Files: cannot remove the leftover %1: %2")
                         .arg(file.fileName(), file.errorString()));
    }
    if (removed > 0)
        debugLog(QStringLiteral("Files: removed %1 leftover temporary copies in %2")
                     .arg(removed)
                     .arg(folder));
    return removed;
}

QCoro::Task<SaveOutcome> saveThroughDialog(QString title, QString suggestedName, QString extension,
                                           QByteArray bytes) {
    auto dialog = platform::Registry::instance().fileDialogs().saveFileLocation(
        title, suggestedName, QStringList{extension});
    const std::optional<QString> path = co_await std::move(dialog);
    if (!path)
        co_return SaveOutcome{};
    if (const std::optional<QString> error = writeFileAtomically(*path, bytes))
        co_return SaveOutcome{SaveOutcome::Kind::failed, *path, *error};
    co_return SaveOutcome{SaveOutcome::Kind::saved, *path, {}};
}

} // namespace vesk
