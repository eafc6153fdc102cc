/*
 * Converts songs between memory and JSON text, works out the pitch of note names and supplies the
 * built-in melodies. Bytes from a file pass through Song::fromFileBytes, which checks the encoding
 * and the JSON syntax, then Song::fromJson and SongNote::fromJson, which check the types; a
 * failure at one level makes the whole read return none. Values are not checked for sense there:
 * the tempo has hasPlayableTempo, and a note name is examined when its frequency is asked for.
 */
#include "piano/song.h"

#include "common/number_format.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringDecoder>
#include <QRegularExpression>

#include <cmath>

namespace vesk {

namespace {

// A JSON string literal; characters outside ASCII stay as they are (the text is UTF-8).
QByteArray jsonString(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane is two QChars; both halves are copied here, since
        // the default case below would escape them one by one as lone surrogates.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            // Control characters, and a surrogate without its partner (JSON text may hold one;
            // UTF-8 cannot), are written as escapes so that the text reads back the same.
            if (c.unicode() < 0x20 || c.isSurrogate())
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

QByteArray jsonNumber(double value) {
    return formatShortestDouble(value).toLatin1();
}

} // namespace

std::optional<SongNote> SongNote::fromJson(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    // Elements after the second are ignored, so a three-element array that starts with "C4" and 1
    // still reads as C4 for one beat.
    if (array.size() < 2 || !array.at(0).isString() || !array.at(1).isDouble())
        return std::nullopt;
    return SongNote{array.at(0).toString(), array.at(1).toDouble()};
}

std::optional<Song> Song::fromJson(const QJsonObject& object, std::optional<QString> filePath) {
    Song song;
    // An absent title and an explicit null both become "Untitled"; an empty string is kept as it
    // is, and a value of another type rejects the song.
    const QJsonValue title = object.value(QLatin1String("title"));
    if (title.isUndefined() || title.isNull())
        song.title = QStringLiteral("Untitled");
    else if (title.isString())
        song.title = title.toString();
    else
        return std::nullopt;

    const QJsonValue composer = object.value(QLatin1String("composer"));
    if (composer.isString())
        song.composer = composer.toString();
    else if (!composer.isUndefined() && !composer.isNull())
        return std::nullopt;

    const QJsonValue bpm = object.value(QLatin1String("bpm"));
    if (!bpm.isDouble())
        return std::nullopt;
    song.bpm = bpm.toDouble();

    const QJsonValue notes = object.value(QLatin1String("notes"));
    if (!notes.isArray())
        return std::nullopt;
    const QJsonArray array = notes.toArray();
    song.notes.reserve(static_cast<size_t>(array.size()));
    // One unreadable note rejects the whole song, so that a melody is not loaded with gaps in it.
    for (const QJsonValue& note : array) {
        std::optional<SongNote> read = SongNote::fromJson(note);
        if (!read)
            return std::nullopt;
        song.notes.push_back(std::move(*read));
    }
    song.isBuiltIn = false;
    song.filePath = std::move(filePath);
    return song;
}

QByteArray Song::toJson() const {
    QByteArray out = "{\"title\":" + jsonString(title);
    if (composer)
        out += ",\"composer\":" + jsonString(*composer);
    out += ",\"bpm\":" + jsonNumber(bpm) + ",\"notes\":[";
    for (size_t i = 0; i < notes.size(); ++i) {
        if (i > 0)
            out += ',';
        out += '[' + jsonString(notes[i].name) + ',' + jsonNumber(notes[i].beats) + ']';
    }
    out += "]}";
    return out;
}

std::optional<Song> Song::fromFileBytes(const QByteArray& bytes, std::optional<QString> filePath) {
    // The bytes are decoded first so that malformed UTF-8 shows up as an error instead of being
    // replaced quietly; a leading byte order mark is dropped on the way. The text is then encoded
    // again, because the parser takes UTF-8 bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object(), std::move(filePath));
}

bool Song::hasPlayableTempo() const {
    // NaN and infinity fail the first test, zero and negative tempos the second; fromJson lets
    // such numbers through as long as they are numbers.
    return std::isfinite(bpm) && bpm > 0;
}

std::optional<double> noteNameToFrequency(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.toUpper() == QLatin1String("REST"))
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^([A-Ga-g])([#b]?)(-?\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    // The pattern guarantees one letter from A to G, so the index stays within 0 to 6: C gives 2
    // and thus semitone 0. Octaves count from C, which is why A and B have the highest values.
    int semitone = semitones[match.captured(1).toUpper().at(0).unicode() - 'A'];
    if (match.captured(2) == QLatin1String("#"))
        semitone += 1;
    else if (match.captured(2) == QLatin1String("b"))
        semitone -= 1;
    bool ok = false;
    // The pattern allows more digits than a 64-bit integer can hold; the conversion then fails and
    // the name counts as unreadable.
    const qlonglong octave = match.captured(3).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // 57 is the distance of A4 from C0 (4 * 12 + 9), so n counts semitones from A4. C4 gives 48 +
    // 0 - 57 = -9, about 261.63 Hz; Cb4 starts from semitone -1 and gives -10, the pitch of B3, so
    // accidentals cross an octave without special handling.
    const double n = static_cast<double>(octave) * 12 + semitone - 57;
    const double frequency = 440.0 * std::pow(2.0, n / 12);
    // Octaves far outside hearing overflow or vanish; they are as unreadable as a bad name.
    if (!std::isfinite(frequency) || frequency <= 0)
        return std::nullopt;
    return frequency;
}

const std::vector<Song>& builtInSongs() {
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // while the program runs.
    static const std::vector<Song> songs = [] {
        const auto notes = [](std::initializer_list<std::pair<const char*, double>> list) {
            std::vector<SongNote> out;
            for (const auto& [name, beats] : list)
                out.push_back({QString::fromLatin1(name), beats});
            return out;
        };
        // The values follow the member order of Song: title, composer, bpm, notes, isBuiltIn,
        // filePath. A member inserted among them shifts the values after it.
        Song birthday{QStringLiteral("Happy Birthday"), std::nullopt, 120,
                      notes({{"C5", 0.75}, {"C5", 0.25}, {"D5", 1.0}, {"C5", 1.0}, {"F5", 1.0},
                             {"E5", 2.0}, {"C5", 0.75}, {"C5", 0.25}, {"D5", 1.0}, {"C5", 1.0},
                             {"G5", 1.0}, {"F5", 2.0}, {"C5", 0.75}, {"C5", 0.25}, {"C5", 1.0},
                             {"A5", 1.0}, {"F5", 1.0}, {"E5", 1.0}, {"D5", 2.0}, {"A#5", 0.75},
                             {"A#5", 0.25}, {"A5", 1.0}, {"F5", 1.0}, {"G5", 1.0}, {"F5", 2.0}}),
                      true, std::nullopt};
        Song elise{QStringLiteral("Für Elise"), QStringLiteral("Kastrel"), 130,
                   notes({{"E5", 0.5},  {"D#5", 0.5}, {"E5", 0.5},  {"D#5", 0.5}, {"E5", 0.5},
                          {"B4", 0.5},  {"D5", 0.5},  {"C5", 0.5},  {"A4", 1.0},  {"REST", 0.5},
                          {"C4", 0.5},  {"E4", 0.5},  {"A4", 0.5},  {"B4", 1.0},  {"REST", 0.5},
                          {"E4", 0.5},  {"G#4", 0.5}, {"B4", 0.5},  {"C5", 1.0},  {"REST", 0.5},
                          {"E4", 0.5},  {"E5", 0.5},  {"D#5", 0.5}, {"E5", 0.5},  {"D#5", 0.5},
                          {"E5", 0.5},  {"B4", 0.5},  {"D5", 0.5},  {"C5", 0.5},  {"A4", 1.0},
                          {"REST", 0.5}, {"C4", 0.5}, {"E4", 0.5},  {"A4", 0.5},  {"B4", 1.0},
                          {"REST", 0.5}, {"E4", 0.5}, {"C5", 0.5},  {"B4", 0.5},  {"A4", 1.5}}),
                   true, std::nullopt};
        return std::vector<Song>{std::move(birthday), std::move(elise)};
    }();
    return songs;
}

} // namespace vesk
