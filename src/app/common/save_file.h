#pragma once

// Saving bytes to a file the user picks in the platform's save dialog. The file is written aside
// and renamed into place, so an interrupted save never replaces a good file with half of one.

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace vesk {

struct SaveOutcome {
    enum class Kind { cancelled, saved, failed };
    Kind kind = Kind::cancelled;
    QString path;  // the chosen path (saved, failed)
    QString error; // what went wrong (failed)
};

QCoro::Task<SaveOutcome> saveThroughDialog(QString title, QString suggestedName,
                                           QString extension, QByteArray bytes);

} // namespace vesk
