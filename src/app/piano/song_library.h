#pragma once

// The user's imported songs: one ".vesksong" file per song in the "songs" folder of the documents
// directory, listed after the built-in songs. The file work runs on a worker thread.

#include "piano/song.h"

#include <QCoro/QCoroTask>

namespace vesk {

struct SongImport {
    enum class Outcome { imported, unreadable, notSaved };
    Outcome outcome = Outcome::unreadable;
    std::optional<Song> song; // imported
    QString error;            // notSaved: why the file could not be written
};

struct SongLibrary {
    static constexpr const char* extension = ".vesksong";
    // A song of a few hundred notes is a few kilobytes; larger files are not read.
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    // The documents directory's "songs" folder, created when absent; empty when that fails.
    static QString songsDir();
    // The built-in songs, then every readable song file of the folder in listing order.
    static QCoro::Task<std::vector<Song>> loadAll();
    // Reads the bytes as a song with at least one note and stores it, re-encoded, under a name
    // made from the chosen file's name. A file of that name holding another song is kept (the
    // library copy may be the only one): the song goes under the first free "name_2", "name_3",
    // ... instead; a file holding the same song is replaced.
    static QCoro::Task<SongImport> importFromBytes(QByteArray bytes, QString fileName);
    // Removes an imported song's file; true when it is gone afterwards. Built-in songs stay.
    static QCoro::Task<bool> remove(Song song);

    // Removes the temporary copies an interrupted import left in the songs folder; answers how
    // many.
    static int removeStaleTemporaries();

    // "My Song.vesksong" -> "My_Song.vesksong": the chosen name without its ".vesksong" (in any
    // case), then only ASCII letters, digits, "_" and "-" are kept (so no path can be named),
    // white space becomes "_". A name left without any letter or digit becomes "song":
    // ".vesksong" alone would be a hidden file that no listing shows, and "_.vesksong" says
    // nothing.
    static QString storedFileName(const QString& chosenName);
};

} // namespace vesk
