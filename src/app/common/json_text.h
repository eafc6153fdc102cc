#pragma once

#include <QJsonValue>
#include <QString>

namespace vesk {

// A JSON value as JSON writes it: a number with all its digits and without an exponent where it
// needs none (12345678, not 1.23457e+07), a string in quotes, true, null.
QString jsonText(const QJsonValue& value);

} // namespace vesk
