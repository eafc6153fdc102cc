#pragma once

// Saving whole files: written aside and renamed into place, so an interrupted or failed save never
// replaces a good file with half of one (or with an empty one).

#include <QByteArray>
#include <QString>

class QFileDevice;

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vesk {

struct SaveOutcome {
    enum class Kind { cancelled, saved, failed };
    Kind kind = Kind::cancelled;
    QString path;  // the chosen path (saved, failed)
    QString error; // what went wrong (failed)
};

// Writes the bytes to the path aside and renames them into place; what went wrong ("the disk is
// full", or the system's own reason), or none. On failure the file at the path is as it was.
// Safe to call from a worker thread.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

// Removes what an interrupted writeFileAtomically left in the folder: the temporary copies
// ("name.XXXXXX") of the files whose names ownName accepts. Other files stay. Answers how many
// were removed.
int removeStaleTemporaries(const QString& folder,
                           const std::function<bool(const QString& fileName)>& ownName);

// "the disk is full", in the user's language.
QString diskFullReason();

// Why the last operation on a file failed, in the program's words: "the disk is full" where the
// system says "No space left on device", else the system's own reason.
QString fileErrorReason(const QFileDevice& file);

// Brings what was written to an open file onto the disk (its data, not necessarily its times), so
// that a power cut cannot take it back: none, or what went wrong. A file that cannot be synced
// (a pipe, a device) has nothing to keep and answers none.
std::optional<QString> syncToDisk(QFileDevice& file);

QCoro::Task<SaveOutcome> saveThroughDialog(QString title, QString suggestedName, QString extension,
                                           QByteArray bytes);

} // namespace vesk
