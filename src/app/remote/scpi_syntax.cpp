#include "remote/scpi_syntax.h"

#include <cmath>

namespace vesk::scpi {

QString errorText(ErrorCode code) {
    switch (code) {
    case ErrorCode::none:
        return QStringLiteral("No error");
    case ErrorCode::commandError:
        return QStringLiteral("Command error");
    case ErrorCode::invalidCharacter:
        return QStringLiteral("Invalid character");
    case ErrorCode::syntaxError:
        return QStringLiteral("Syntax error");
    case ErrorCode::dataTypeError:
        return QStringLiteral("Data type error");
    case ErrorCode::parameterNotAllowed:
        return QStringLiteral("Parameter not allowed");
    case ErrorCode::missingParameter:
        return QStringLiteral("Missing parameter");
    case ErrorCode::undefinedHeader:
        return QStringLiteral("Undefined header");
    case ErrorCode::headerSuffixOutOfRange:
        return QStringLiteral("Header suffix out of range");
    case ErrorCode::numericDataError:
        return QStringLiteral("Numeric data error");
    case ErrorCode::invalidSuffix:
        return QStringLiteral("Invalid suffix");
    case ErrorCode::characterDataError:
        return QStringLiteral("Character data error");
    case ErrorCode::executionError:
        return QStringLiteral("Execution error");
    case ErrorCode::illegalParameterValue:
        return QStringLiteral("Illegal parameter value");
    case ErrorCode::settingsConflict:
        return QStringLiteral("Settings conflict");
    case ErrorCode::dataOutOfRange:
        return QStringLiteral("Data out of range");
    case ErrorCode::dataStale:
        return QStringLiteral("Data corrupt or stale");
    case ErrorCode::hardwareError:
        return QStringLiteral("Hardware error");
    case ErrorCode::hardwareMissing:
        return QStringLiteral("Hardware missing");
    case ErrorCode::queueOverflow:
        return QStringLiteral("Queue overflow");
    case ErrorCode::inputBufferOverrun:
        return QStringLiteral("Input buffer overrun");
    }
    return QStringLiteral("Command error");
}

QByteArray errorAnswer(const Error& error) {
    QString text = errorText(error.code);
    if (!error.detail.isEmpty())
        text += QLatin1Char(';') + error.detail;
    // A quote inside a string is written twice.
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QByteArray::number(static_cast<int>(error.code)) + ",\"" + text.toUtf8() + '"';
}

std::optional<QByteArray> LineReader::next() {
    if (overflowed_)
        return std::nullopt;
    const qsizetype end = buffer_.indexOf('\n', start_);
    if (end < 0) {
        if (pending() > limit_)
            overflowed_ = true;
        // What was taken is given back before the buffer grows further.
        if (start_ > 0) {
            buffer_.remove(0, start_);
            start_ = 0;
        }
        return std::nullopt;
    }
    QByteArray line = buffer_.mid(start_, end - start_);
    start_ = end + 1;
    if (line.size() > limit_) {
        overflowed_ = true;
        return std::nullopt;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

Error syntax(const QString& detail = {}) {
    return {ErrorCode::syntaxError, detail};
}

// Splits at `separator` outside quoted strings; none when a quote is left open.
std::optional<std::vector<QByteArray>> splitOutsideQuotes(const QByteArray& text, char separator) {
    std::vector<QByteArray> parts;
    qsizetype from = 0;
    char quote = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0; // a doubled quote closes and opens again
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == separator) {
            parts.push_back(text.mid(from, i - from));
            from = i + 1;
        }
    }
    if (quote)
        return std::nullopt;
    parts.push_back(text.mid(from));
    return parts;
}

// One command's text: its header (nodes as written, whether absolute) and its arguments.
struct Written {
    bool common = false;
    bool absolute = false;
    bool query = false;
    QStringList nodes;
    QStringList arguments;
};

std::variant<Written, Error> readCommand(const QByteArray& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && !isSpace(c))
            return Error{ErrorCode::invalidCharacter, {}};
    Written written;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (text[0] == '*') {
        written.common = true;
        ++i;
    } else if (text[0] == ':') {
        written.absolute = true;
        ++i;
    }
    for (;;) {
        const qsizetype from = i;
        if (i >= n || !isLetter(text[i]))
            return syntax(QStringLiteral("a header starts with a letter"));
        while (i < n && (isLetter(text[i]) || isDigit(text[i]) || text[i] == '_'))
            ++i;
        written.nodes.append(QString::fromLatin1(text.mid(from, i - from)).toUpper());
        if (i < n && text[i] == ':' && !written.common) {
            ++i;
            continue;
        }
        break;
    }
    if (i < n && text[i] == '?') {
        written.query = true;
        ++i;
    }
    if (i < n && !isSpace(text[i]))
        return syntax(QStringLiteral("unexpected character in the header"));
    const QByteArray rest = text.mid(i).trimmed();
    if (rest.isEmpty())
        return written;
    const auto arguments = splitOutsideQuotes(rest, ',');
    if (!arguments)
        return syntax(QStringLiteral("a string is not closed"));
    for (const QByteArray& argument : *arguments) {
        const QByteArray trimmed = argument.trimmed();
        if (trimmed.isEmpty())
            return syntax(QStringLiteral("an empty parameter"));
        written.arguments.append(QString::fromUtf8(trimmed));
    }
    return written;
}

} // namespace

std::vector<Unit> parseLine(const QByteArray& line) {
    std::vector<Unit> units;
    const auto parts = splitOutsideQuotes(line, ';');
    if (!parts) {
        units.emplace_back(syntax(QStringLiteral("a string is not closed")));
        return units;
    }
    QStringList path; // where a relative header continues
    bool first = true;
    for (const QByteArray& part : *parts) {
        const QByteArray text = part.trimmed();
        if (text.isEmpty())
            continue;
        auto read = readCommand(text);
        if (const Error* error = std::get_if<Error>(&read)) {
            units.emplace_back(*error);
            first = false;
            continue;
        }
        Written& written = std::get<Written>(read);
        Command command;
        command.common = written.common;
        command.query = written.query;
        command.arguments = std::move(written.arguments);
        if (written.common) {
            command.nodes = std::move(written.nodes); // common commands leave the path alone
        } else {
            command.nodes = written.absolute || first ? QStringList() : path;
            command.nodes += written.nodes;
            path = command.nodes;
            path.removeLast();
        }
        first = false;
        units.emplace_back(std::move(command));
    }
    return units;
}

HeaderForm::HeaderForm(const char* form) {
    const QString text = QString::fromLatin1(form);
    qsizetype i = 0;
    if (text.startsWith(QLatin1Char('*'))) {
        common_ = true;
        nodes_.push_back({text.mid(1).toUpper(), text.mid(1).toUpper(), false, false});
        return;
    }
    bool optional = false;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('[')) {
            optional = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char(']')) {
            optional = false;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            ++i;
            continue;
        }
        Node node;
        node.optional = optional;
        while (i < text.size() && text[i].isLetter()) {
            if (text[i].isUpper())
                node.shortForm += text[i];
            node.longForm += text[i].toUpper();
            ++i;
        }
        if (i < text.size() && text[i] == QLatin1Char('#')) {
            node.suffix = true;
            ++i;
        }
        nodes_.push_back(std::move(node));
    }
}

bool HeaderForm::matches(const QStringList& nodes, std::vector<int>* suffixes) const {
    std::vector<int> found;
    if (!matchFrom(0, nodes, 0, &found))
        return false;
    if (suffixes)
        suffixes->insert(suffixes->end(), found.begin(), found.end());
    return true;
}

bool HeaderForm::matchFrom(std::size_t form, const QStringList& nodes, std::size_t node,
                           std::vector<int>* suffixes) const {
    if (form == nodes_.size())
        return node == static_cast<std::size_t>(nodes.size());
    const Node& expected = nodes_[form];
    if (expected.optional) {
        const std::size_t kept = suffixes->size();
        if (matchFrom(form + 1, nodes, node, suffixes))
            return true;
        suffixes->resize(kept);
    }
    if (node >= static_cast<std::size_t>(nodes.size()))
        return false;
    const QString& given = nodes[static_cast<qsizetype>(node)];
    qsizetype stemEnd = given.size();
    while (stemEnd > 0 && given[stemEnd - 1].isDigit())
        --stemEnd;
    const QString stem = given.left(stemEnd);
    if (stem != expected.shortForm && stem != expected.longForm)
        return false;
    const std::size_t kept = suffixes->size();
    if (expected.suffix) {
        bool ok = true;
        const int suffix = stemEnd == given.size() ? 1 : given.mid(stemEnd).toInt(&ok);
        if (!ok)
            return false;
        suffixes->push_back(suffix);
    } else if (stemEnd != given.size()) {
        return false;
    }
    if (matchFrom(form + 1, nodes, node + 1, suffixes))
        return true;
    suffixes->resize(kept);
    return false;
}

namespace {

struct UnitName {
    const char* name;
    double factor;
};

std::optional<double> unitFactor(const QString& written, NumberUnit unit) {
    static const UnitName seconds[] = {{"S", 1}, {"MS", 1e-3}, {"US", 1e-6}, {"NS", 1e-9}};
    static const UnitName volts[] = {{"V", 1}, {"MV", 1e-3}};
    static const UnitName hertz[] = {{"HZ", 1}, {"KHZ", 1e3}, {"MHZ", 1e6}, {"MAHZ", 1e6}};
    std::span<const UnitName> names;
    switch (unit) {
    case NumberUnit::none:
        return std::nullopt;
    case NumberUnit::seconds:
        names = seconds;
        break;
    case NumberUnit::volts:
        names = volts;
        break;
    case NumberUnit::hertz:
        names = hertz;
        break;
    }
    const QString upper = written.toUpper();
    for (const UnitName& name : names)
        if (upper == QLatin1String(name.name))
            return name.factor;
    return std::nullopt;
}

} // namespace

Number readNumber(const QString& argument, NumberUnit unit) {
    const QByteArray text = argument.toLatin1();
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    const qsizetype mantissa = i;
    while (i < n && isDigit(text[i]))
        ++i;
    bool digits = i > mantissa;
    if (i < n && text[i] == '.') {
        ++i;
        const qsizetype fraction = i;
        while (i < n && isDigit(text[i]))
            ++i;
        digits = digits || i > fraction;
    }
    if (!digits) {
        // A mnemonic or a string where a number belongs is another type of data; a sign or a
        // point alone is a number that went wrong.
        if (i == 0 && n > 0 && (isLetter(text[0]) || text[0] == '"' || text[0] == '\''))
            return Error{ErrorCode::dataTypeError, QStringLiteral("a number is expected")};
        return Error{ErrorCode::numericDataError, {}};
    }
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        qsizetype j = i + 1;
        while (j < n && isSpace(text[j]))
            ++j;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        while (j < n && isSpace(text[j]))
            ++j;
        const qsizetype exponent = j;
        while (j < n && isDigit(text[j]))
            ++j;
        // An E without digits after it is the start of a unit, not an exponent.
        if (j > exponent)
            i = j;
    }
    bool ok = false;
    double value = QString::fromLatin1(text.left(i)).remove(QLatin1Char(' ')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return Error{ErrorCode::numericDataError, QStringLiteral("the number is too large")};
    const QString suffix = QString::fromLatin1(text.mid(i)).trimmed();
    if (suffix.isEmpty())
        return value;
    const auto factor = unitFactor(suffix, unit);
    if (!factor)
        return Error{ErrorCode::invalidSuffix, {}};
    return value * *factor;
}

std::optional<int> readChoice(const QString& argument, std::span<const char* const> choices) {
    const QString upper = argument.toUpper();
    for (std::size_t k = 0; k < choices.size(); ++k) {
        const QString form = QString::fromLatin1(choices[k]);
        QString shortForm;
        for (const QChar c : form)
            if (c.isUpper() || c.isDigit())
                shortForm += c;
        if (upper == shortForm || upper == form.toUpper())
            return static_cast<int>(k);
    }
    return std::nullopt;
}

std::optional<int> readSuffixed(const QString& argument, const char* stem) {
    qsizetype stemEnd = argument.size();
    while (stemEnd > 0 && argument[stemEnd - 1].isDigit())
        --stemEnd;
    const char* const choices[] = {stem};
    if (stemEnd == 0 || !readChoice(argument.left(stemEnd), choices))
        return std::nullopt;
    if (stemEnd == argument.size())
        return 1;
    bool ok = false;
    const int suffix = argument.mid(stemEnd).toInt(&ok);
    return ok ? std::optional<int>(suffix) : std::nullopt;
}

QByteArray nr3(double value) {
    if (!std::isfinite(value))
        return QByteArrayLiteral("9.91E37");
    return QByteArray::number(value, 'E', 6);
}

QByteArray nr3(std::optional<double> value) {
    return value ? nr3(*value) : nr3(std::nan(""));
}

QByteArray definiteBlock(const QByteArray& bytes) {
    const QByteArray length = QByteArray::number(bytes.size());
    return '#' + QByteArray::number(length.size()) + length + bytes;
}

} // namespace vesk::scpi
