#include "common/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

QString jsonText(const QJsonValue& value) {
    // Qt writes values only inside a document: the one value of an array, without the brackets.
    QJsonArray wrapped;
    wrapped.append(value);
    const QString text = QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

} // namespace vesk
