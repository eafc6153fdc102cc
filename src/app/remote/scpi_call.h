#pragma once

// What the interpreter's command files share: one call of a command, and the checks of a value
// against its limits with the words of a refusal.

#include "remote/scpi_interpreter.h"
#include "remote/scpi_syntax.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vesk::scpi {

struct Interpreter::Call {
    std::shared_ptr<Session> session;
    QStringList arguments;
    std::vector<int> suffixes;
    int tag = 0;

    Answer fail(ErrorCode code, QString detail = {}) {
        session->push({code, std::move(detail)});
        return std::nullopt;
    }
    QString argument(int k) const { return k < arguments.size() ? arguments[k] : QString(); }
};

// A value a hair outside a limit (a decimal read into binary) is still at the limit.
inline constexpr double slack = 1e-9;

inline bool within(double value, double lowest, double highest) {
    const double margin = slack * std::max(std::fabs(lowest), std::fabs(highest));
    return value >= lowest - margin && value <= highest + margin;
}

inline QString outside(double lowest, double highest, const char* unit) {
    return QStringLiteral("it takes %1 to %2 %3")
        .arg(QString::fromLatin1(nr3(lowest)), QString::fromLatin1(nr3(highest)),
             QString::fromLatin1(unit));
}

} // namespace vesk::scpi
