#pragma once

// The text side of remote control: lines out of a byte stream, program lines split into commands,
// headers matched against the command set's forms, parameters read as numbers and mnemonics, and
// the numbers and blocks of the answers. No sockets and no instrument here.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace vesk::scpi {

// The errors of the standard's error queue that this command set can give.
enum class ErrorCode {
    none = 0,
    commandError = -100,
    invalidCharacter = -101,
    syntaxError = -102,
    dataTypeError = -104,
    parameterNotAllowed = -108,
    missingParameter = -109,
    undefinedHeader = -113,
    headerSuffixOutOfRange = -114,
    numericDataError = -120,
    invalidSuffix = -131,
    characterDataError = -140,
    executionError = -200,
    illegalParameterValue = -224,
    settingsConflict = -221,
    dataOutOfRange = -222,
    dataStale = -230,
    hardwareError = -240,
    hardwareMissing = -241,
    queueOverflow = -350,
    inputBufferOverrun = -363,
};

struct Error {
    ErrorCode code = ErrorCode::none;
    QString detail; // said after the standard text, behind a ';'
    bool operator==(const Error&) const = default;
};

// The standard text of a code ("Undefined header").
QString errorText(ErrorCode code);
// The error as the queue answers it: `-113,"Undefined header"`, `-222,"Data out of range;..."`.
QByteArray errorAnswer(const Error& error);

// Cuts a byte stream into lines: LF ends a line and a CR just before it is dropped. A line longer
// than the limit is an error as soon as that many bytes came without an LF, so that a client that
// never ends its line holds no more than the limit.
class LineReader {
public:
    static constexpr qsizetype defaultLimit = 64 * 1024;

    explicit LineReader(qsizetype limit = defaultLimit) : limit_(limit) {}

    void feed(const QByteArray& bytes) { buffer_.append(bytes); }
    // The next whole line, or none until more bytes come.
    std::optional<QByteArray> next();
    // A line ran past the limit; nothing more is read.
    bool overflowed() const { return overflowed_; }
    // Bytes held that are not yet a whole line.
    qsizetype pending() const { return buffer_.size() - start_; }

private:
    qsizetype limit_;
    QByteArray buffer_;
    qsizetype start_ = 0;
    bool overflowed_ = false;
};

// One command of a program line, its header made absolute.
struct Command {
    bool common = false;   // *IDN?, *RST ...: `nodes` holds the one mnemonic without the '*'
    bool query = false;    // the header ended with '?'
    QStringList nodes;     // upper-case mnemonics, each with its numeric suffix if it had one
    QStringList arguments; // as written, trimmed, quotes kept
};

using Unit = std::variant<Command, Error>;

// Splits a line into its commands at ';' (outside quoted strings). A header without a leading ':'
// after the first command is taken on the path of the one before it, as the standard's compound
// headers are (":TRIG:SOUR CHAN1;LEV 0.5" sets :TRIG:LEV); a leading ':' starts again at the root.
// A command that cannot be read is an Error in its place; the others are read on.
std::vector<Unit> parseLine(const QByteArray& line);

// One form of the command set, written as the standard writes them: upper case for the short form,
// lower case for the rest of the long form, '#' for a numeric suffix, [] around an optional node:
// ":CHANnel#:SCALe", ":SYSTem:ERRor[:NEXT]", "*IDN".
class HeaderForm {
public:
    explicit HeaderForm(const char* form);
    bool common() const { return common_; }
    // Whether the nodes name this form; the numeric suffixes of its '#' nodes are added to
    // `suffixes` (1 where the header gave none).
    bool matches(const QStringList& nodes, std::vector<int>* suffixes) const;

private:
    struct Node {
        QString shortForm, longForm;
        bool optional = false;
        bool suffix = false;
    };
    bool matchFrom(std::size_t form, const QStringList& nodes, std::size_t node,
                   std::vector<int>* suffixes) const;
    bool common_ = false;
    std::vector<Node> nodes_;
};

// What a number may be followed by: the unit, with or without a multiplier (MS, US, NS; MV; KHZ,
// and MHZ or MAHZ for mega, as the standard reads MHZ for hertz).
enum class NumberUnit { none, seconds, volts, hertz };
// A decimal number (NR1, NR2 or NR3) in the base unit.
using Number = std::variant<double, Error>;
Number readNumber(const QString& argument, NumberUnit unit);

// The index of the mnemonic among `choices` (each written as a HeaderForm node: "SINusoid"), or
// none.
std::optional<int> readChoice(const QString& argument, std::span<const char* const> choices);

// A numeric suffix at the end of a mnemonic ("CHAN2" with stem "CHANnel": 2); none for another
// mnemonic. Without digits the suffix is 1.
std::optional<int> readSuffixed(const QString& argument, const char* stem);

// Answers: NR3 with seven significant digits ("4.000000E-04"), 9.91E37 for what is not a number.
QByteArray nr3(double value);
QByteArray nr3(std::optional<double> value);
// A definite-length block: "#" and the digit count of the length, the length, the bytes.
QByteArray definiteBlock(const QByteArray& bytes);

} // namespace vesk::scpi
