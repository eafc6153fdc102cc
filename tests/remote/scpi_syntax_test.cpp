#include "remote/scpi_syntax.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::scpi {
namespace {

// A unit as the tests write it: "TIM:SCAL? [1e-3]" for a command, "E-113" for an error.
std::string describe(const Unit& unit) {
    if (const Error* error = std::get_if<Error>(&unit))
        return "E" + std::to_string(static_cast<int>(error->code));
    const Command& command = std::get<Command>(unit);
    std::string text = command.common ? "*" : "";
    text += command.nodes.join(QLatin1Char(':')).toStdString();
    if (command.query)
        text += '?';
    if (!command.arguments.isEmpty())
        text += " [" + command.arguments.join(QLatin1String("|")).toStdString() + "]";
    return text;
}

std::vector<std::string> parsed(const char* line) {
    std::vector<std::string> units;
    for (const Unit& unit : parseLine(QByteArray(line)))
        units.push_back(describe(unit));
    return units;
}

TEST(ScpiParser, LinesSplitIntoCommandsWithAbsoluteHeaders) {
    using Units = std::vector<std::string>;
    const std::pair<const char*, Units> cases[] = {
        {"*IDN?", {"*IDN?"}},
        {"*idn?", {"*IDN?"}},
        {":TIMebase:SCALe 4e-4", {"TIMEBASE:SCALE [4e-4]"}},
        {"tim:scal?", {"TIM:SCAL?"}},
        {"  :CHAN2:SCAL   0.5  ", {"CHAN2:SCAL [0.5]"}},
        {":MEAS:FREQ? CHAN1", {"MEAS:FREQ? [CHAN1]"}},
        // Several commands on a line; a relative header continues on the path of the one before,
        // a common command leaves the path alone, a leading ':' starts again at the root.
        {":TRIG:SOUR CHAN1;LEV 0.5;*OPC?;SLOP NEG;:RUN",
         {"TRIG:SOUR [CHAN1]", "TRIG:LEV [0.5]", "*OPC?", "TRIG:SLOP [NEG]", "RUN"}},
        {"*RST;*CLS;", {"*RST", "*CLS"}},
        {"SYST:ERR?;:SYST:ERR:NEXT?", {"SYST:ERR?", "SYST:ERR:NEXT?"}},
        // Quoted strings keep their separators; arguments split at commas.
        {":A:B \"x;y\",2", {"A:B [\"x;y\"|2]"}},
        // What cannot be read is an error in its place; the rest is read on.
        {":TIM:SCAL?;::X;:RUN", {"TIM:SCAL?", "E-102", "RUN"}},
        {":1ABC", {"E-102"}},
        {":TIM:SCAL?X", {"E-102"}},
        {":A:B 1,,2", {"E-102"}},
        {":A:B \"open", {"E-102"}},
        {":A\x01:B", {"E-101"}},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(parsed(line), expected) << line;
}

TEST(ScpiParser, HeaderFormsMatchLongAndShortFormsSuffixesAndOptionalNodes) {
    const HeaderForm channelScale(":CHANnel#:SCALe");
    const HeaderForm error(":SYSTem:ERRor[:NEXT]");
    const HeaderForm identity("*IDN");
    struct Case {
        const HeaderForm* form;
        QStringList nodes;
        bool matches;
        std::vector<int> suffixes;
    };
    const Case cases[] = {
        {&channelScale, {"CHAN2", "SCAL"}, true, {2}},
        {&channelScale, {"CHANNEL1", "SCALE"}, true, {1}},
        {&channelScale, {"CHAN", "SCAL"}, true, {1}},
        {&channelScale, {"CHAN3", "SCAL"}, true, {3}}, // the command tells it is out of range
        {&channelScale, {"CHA2", "SCAL"}, false, {}},
        {&channelScale, {"CHAN2", "SCA"}, false, {}},
        {&channelScale, {"CHAN2"}, false, {}},
        {&channelScale, {"CHAN2", "SCAL", "X"}, false, {}},
        {&error, {"SYST", "ERR"}, true, {}},
        {&error, {"SYSTEM", "ERROR", "NEXT"}, true, {}},
        {&error, {"SYST", "ERR2"}, false, {}},
        {&identity, {"IDN"}, true, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> suffixes;
        EXPECT_EQ(c.form->matches(c.nodes, &suffixes), c.matches)
            << c.nodes.join(':').toStdString();
        if (c.matches) {
            EXPECT_EQ(suffixes, c.suffixes) << c.nodes.join(':').toStdString();
        }
    }
}

TEST(ScpiParser, NumbersWithUnitsAndTheErrorsOfBadOnes) {
    struct Case {
        const char* text;
        NumberUnit unit;
        std::variant<double, ErrorCode> expected;
    };
    const Case cases[] = {
        {"4e-4", NumberUnit::seconds, 4e-4},
        {"4.0E-04", NumberUnit::seconds, 4e-4},
        {"400us", NumberUnit::seconds, 400e-6},
        {"1 ms", NumberUnit::seconds, 1e-3},
        {"+.5", NumberUnit::volts, 0.5},
        {"500mV", NumberUnit::volts, 0.5},
        {"-2", NumberUnit::volts, -2.0},
        {"1.5kHz", NumberUnit::hertz, 1500.0},
        {"1MHZ", NumberUnit::hertz, 1e6}, // mega for hertz, as the standard reads it
        {"3", NumberUnit::none, 3.0},
        {"ON", NumberUnit::volts, ErrorCode::dataTypeError},
        {"\"1\"", NumberUnit::volts, ErrorCode::dataTypeError},
        {"-", NumberUnit::volts, ErrorCode::numericDataError},
        {".", NumberUnit::volts, ErrorCode::numericDataError},
        {"1e999", NumberUnit::volts, ErrorCode::numericDataError},
        {"1.2.3", NumberUnit::volts, ErrorCode::invalidSuffix},
        {"1x", NumberUnit::volts, ErrorCode::invalidSuffix},
        {"1ms", NumberUnit::volts, ErrorCode::invalidSuffix},
        {"1V", NumberUnit::none, ErrorCode::invalidSuffix},
    };
    for (const Case& c : cases) {
        const Number got = readNumber(QString::fromLatin1(c.text), c.unit);
        if (const double* want = std::get_if<double>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<double>(got)) << c.text;
            EXPECT_NEAR(std::get<double>(got), *want, std::fabs(*want) * 1e-12) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<Error>(got)) << c.text;
            EXPECT_EQ(std::get<Error>(got).code, std::get<ErrorCode>(c.expected)) << c.text;
        }
    }
}

TEST(ScpiParser, MnemonicsInTheirShortAndLongForms) {
    const char* const shapes[] = {"SINusoid", "TRIangle", "DC"};
    EXPECT_EQ(readChoice("sin", shapes), 0);
    EXPECT_EQ(readChoice("SINUSOID", shapes), 0);
    EXPECT_EQ(readChoice("dc", shapes), 2);
    EXPECT_EQ(readChoice("SINU", shapes), std::nullopt);
    EXPECT_EQ(readSuffixed("CHAN2", "CHANnel"), 2);
    EXPECT_EQ(readSuffixed("channel1", "CHANnel"), 1);
    EXPECT_EQ(readSuffixed("CHAN", "CHANnel"), 1);
    EXPECT_EQ(readSuffixed("arb4", "ARB"), 4);
    EXPECT_EQ(readSuffixed("CH2", "CHANnel"), std::nullopt);
    EXPECT_EQ(readSuffixed("2", "CHANnel"), std::nullopt);
}

TEST(ScpiParser, AnswersAsTheStandardWritesThem) {
    EXPECT_EQ(nr3(4e-4), "4.000000E-04");
    EXPECT_EQ(nr3(-1234.5), "-1.234500E+03");
    EXPECT_EQ(nr3(0.0), "0.000000E+00");
    EXPECT_EQ(nr3(std::nullopt), "9.91E37");
    EXPECT_EQ(nr3(std::nan("")), "9.91E37");
    EXPECT_EQ(definiteBlock("abc"), "#13abc");
    EXPECT_EQ(definiteBlock(QByteArray(2048, 'x')).left(6), "#42048");
    EXPECT_EQ(definiteBlock({}), "#10");
    EXPECT_EQ(errorAnswer({}), "0,\"No error\"");
    EXPECT_EQ(errorAnswer({ErrorCode::undefinedHeader, {}}), "-113,\"Undefined header\"");
    EXPECT_EQ(errorAnswer({ErrorCode::dataOutOfRange, "takes \"1\" to 2"}),
              "-222,\"Data out of range;takes \"\"1\"\" to 2\"");
}

TEST(ScpiLineReader, LinesEndAtLfWithoutTheirCrAndOverlongLinesStopTheReader) {
    LineReader reader(8);
    reader.feed("*IDN?\r\n:RU");
    EXPECT_EQ(reader.next(), QByteArray("*IDN?"));
    EXPECT_EQ(reader.next(), std::nullopt); // half a line waits for the rest
    reader.feed("N\n12345678\n");
    EXPECT_EQ(reader.next(), QByteArray(":RUN"));
    EXPECT_EQ(reader.next(), QByteArray("12345678")); // exactly the limit
    EXPECT_FALSE(reader.overflowed());

    // Longer than the limit: an error once the limit is passed, without waiting for its end.
    reader.feed("123456789");
    EXPECT_EQ(reader.next(), std::nullopt);
    EXPECT_TRUE(reader.overflowed());
    reader.feed("\n*IDN?\n");
    EXPECT_EQ(reader.next(), std::nullopt);

    LineReader whole(8);
    whole.feed("123456789\n*IDN?\n");
    EXPECT_EQ(whole.next(), std::nullopt);
    EXPECT_TRUE(whole.overflowed());
}

} // namespace
} // namespace vesk::scpi
