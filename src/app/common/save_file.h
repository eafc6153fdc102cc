#pragma once

// Saving bytes to a file the user picks in the platform's save dialog. The file is written aside
// and renamed into place, so an interrupted save never replaces a good file with half of one.

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vesk {

struct SaveOutcome {
    enum class Kind { cancelled, saved, failed };
    Kind kind = Kind::cancelled;
    QString path;  // the chosen path (saved, failed)
    QString error; // what went wrong (failed)
};

// Writes the bytes to the path aside and renames them into place; what went wrong, or none.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

QCoro::Task<SaveOutcome> saveThroughDialog(QString title, QString suggestedName, QString extension,
                                           QByteArray bytes);

} // namespace vesk
