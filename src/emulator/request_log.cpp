#include "request_log.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

namespace vesk::emulator {

bool RequestLog::open(const QString& path, QString* error) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        if (error)
            *error = file->errorString();
        return false;
    }
    file_ = std::move(file);
    return true;
}

void RequestLog::write(QJsonObject entry) {
    if (!file_)
        return;
    entry.insert(QStringLiteral("time"),
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    file_->write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    file_->flush();
}

QString RequestLog::redactedQuery(const QByteArray& rawQuery) {
    if (rawQuery.isEmpty())
        return {};
    QStringList pairs;
    for (const QByteArray& pair : rawQuery.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QString decodedName = QUrl::fromPercentEncoding(name.replace('+', ' ')).toLower();
        const bool secret = decodedName.contains(QLatin1String("pass")) ||
                            decodedName.contains(QLatin1String("pwd")) ||
                            decodedName.contains(QLatin1String("key")) ||
                            decodedName.contains(QLatin1String("secret"));
        if (secret && equals >= 0)
            pairs << QString::fromLatin1(pair.left(equals)) + QStringLiteral("=***");
        else
            pairs << QString::fromLatin1(pair);
    }
    return pairs.join(QLatin1Char('&'));
}

} // namespace vesk::emulator
