#pragma once

// The emulator's log: one JSON object per line for every request and tone, written as it happens
// so that a run that is killed keeps its lines. Passwords in a query never reach it.

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace vesk::emulator {

class RequestLog {
public:
    // Appends to the file; false with a reason when it cannot be opened.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return file_ != nullptr; }
    void write(QJsonObject entry);

    // The query with the value of every password-like parameter replaced by "***".
    static QString redactedQuery(const QByteArray& rawQuery);

private:
    std::unique_ptr<QFile> file_;
};

} // namespace vesk::emulator
