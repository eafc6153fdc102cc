#include "piano/song_library.h"

#include "common/debug_log.h"
#include "common/save_file.h"
#include "platform/services.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cctype>

namespace vesk {

namespace {

QString songsDirUnder(const QString& documents) {
    if (documents.isEmpty())
        return {};
    const QString path = documents + QStringLiteral("/songs");
    if (!QDir().mkpath(path)) {
        debugLog(QStringLiteral("SongLibrary: cannot create ") + path);
        return {};
    }
    return path;
}

std::vector<Song> readFolder(const QString& documents) {
    std::vector<Song> songs = builtInSongs();
    const QString folder = songsDirUnder(documents);
    if (folder.isEmpty())
        return songs;
    // No sorting is asked for, so the songs come in whatever order the file system gives. A file
    // that is too large, cannot be opened or does not read as a song is passed over without
    // failing the rest of the list.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (!entry.absoluteFilePath().toLower().endsWith(QLatin1String(SongLibrary::extension)))
            continue;
        if (entry.size() > SongLibrary::maxFileBytes)
            continue;
        QFile file(entry.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The size seen above may be out of date by now, so the read has its own bound.
        if (auto song = Song::fromFileBytes(file.read(SongLibrary::maxFileBytes + 1),
                                            entry.absoluteFilePath()))
            songs.push_back(std::move(*song));
    }
    return songs;
}

// Whether the file holds the same song as the one being imported (then replacing it loses nothing).
bool holdsSong(const QString& path, const Song& song) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // No path is passed here or in writeImport, because operator== compares filePath too and the
    // same melody would otherwise count as a different song.
    const std::optional<Song> stored =
        Song::fromFileBytes(file.read(SongLibrary::maxFileBytes + 1));
    return stored && *stored == song;
}

// "name.vesksong", then "name_2.vesksong", "name_3.vesksong", ...: the first that is free or
// already holds this song. Another song under the name stays as it is.
std::optional<QString> storagePath(const QString& folder, const QString& fileName,
                                   const Song& song) {
    // Needs a name from storedFileName, which ends in the extension. The number goes between stem
    // and extension, so a second "My_Song.vesksong" becomes "My_Song_2.vesksong".
    const QString stem = fileName.chopped(static_cast<qsizetype>(qstrlen(SongLibrary::extension)));
    constexpr int maxCopies = 1000;
    for (int copy = 1; copy <= maxCopies; ++copy) {
        const QString path = folder + QLatin1Char('/') + stem +
                             (copy == 1 ? QString() : QStringLiteral("_%1").arg(copy)) +
                             QLatin1String(SongLibrary::extension);
        if (!QFileInfo::exists(path) || holdsSong(path, song))
            return path;
    }
    return std::nullopt;
}

SongImport writeImport(const QString& documents, const QByteArray& bytes, const QString& fileName) {
    SongImport result;
    if (bytes.size() > SongLibrary::maxFileBytes)
        return result;
    std::optional<Song> song = Song::fromFileBytes(bytes);
    if (!song || song->notes.empty())
        return result;
    const QString folder = songsDirUnder(documents);
    if (folder.isEmpty()) {
        result.outcome = SongImport::Outcome::notSaved;
        // English for the log; the notice translates it.
        result.error = QString::fromUtf8(
            QT_TRANSLATE_NOOP("SongLibrary", "the songs folder cannot be created"));
        return result;
    }
    const std::optional<QString> path =
        storagePath(folder, SongLibrary::storedFileName(fileName), *song);
    if (!path) {
        result.outcome = SongImport::Outcome::notSaved;
        result.error =
            QString::fromUtf8(QT_TRANSLATE_NOOP("SongLibrary", "too many songs of that file name"));
        return result;
    }
    if (const std::optional<QString> error = writeFileAtomically(*path, song->toJson())) {
        result.outcome = SongImport::Outcome::notSaved;
        result.error = *error;
        return result;
    }
    result.outcome = SongImport::Outcome::imported;
    result.song = std::move(song);
    return result;
}

} // namespace

QString SongLibrary::songsDir() {
    return songsDirUnder(platform::Registry::instance().directories().documentsDir());
}

QString SongLibrary::storedFileName(const QString& chosenName) {
    // The extension is taken off as a whole before the name is cleaned: cleaning first would leave
    // its letters on the name ("My_Songvesksong"), and taking those letters off afterwards would
    // also cut them from a name that only ends in them.
    QString name = chosenName.trimmed();
    while (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
        name = name.chopped(static_cast<qsizetype>(qstrlen(extension))).trimmed();
    QString kept;
    bool named = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool alnum = u < 128 && std::isalnum(u);
        named = named || alnum;
        if (alnum || u == '_' || u == '-')
            kept += c;
        else if (c.isSpace()) // a tab or a line break in a file name only gets in the way
            kept += QLatin1Char('_');
    }
    if (!named)
        kept = QStringLiteral("song");
    return kept + QLatin1String(extension);
}

int SongLibrary::removeStaleTemporaries() {
    const QString documents = platform::Registry::instance().directories().documentsDir();
    if (documents.isEmpty())
        return 0;
    // Only names an import writes: the folder is the user's, and may hold files of their own.
    return vesk::removeStaleTemporaries(
        documents + QStringLiteral("/songs"), [](const QString& name) {
            return name.endsWith(QLatin1String(extension)) &&
                   name.size() > static_cast<qsizetype>(qstrlen(extension));
        });
}

QCoro::Task<std::vector<Song>> SongLibrary::loadAll() {
    const QString documents = platform::Registry::instance().directories().documentsDir();
    auto reading = QtConcurrent::run([documents] { return readFolder(documents); });
    co_return co_await std::move(reading);
}

// The arguments are taken by value and moved into the worker's lambda, since the caller's own
// variables may be gone by the time the worker reads them.
QCoro::Task<SongImport> SongLibrary::importFromBytes(QByteArray bytes, QString fileName) {
    const QString documents = platform::Registry::instance().directories().documentsDir();
    auto writing =
        QtConcurrent::run([documents, bytes = std::move(bytes), fileName = std::move(fileName)] {
            return writeImport(documents, bytes, fileName);
        });
    co_return co_await std::move(writing);
}

QCoro::Task<bool> SongLibrary::remove(Song song) {
    if (song.isBuiltIn || !song.filePath)
        co_return false;
    auto removing = QtConcurrent::run([path = *song.filePath] {
        QFile file(path);
        // A file that has already disappeared counts as removed, so the caller gets true whenever
        // nothing is left to delete.
        if (!file.exists())
            return true;
        return file.remove();
    });
    co_return co_await std::move(removing);
}

} // namespace vesk
