#include "session/session_file.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace vesk {

namespace {

constexpr const char* formatName = "vesk-session";

// The names the file uses for the enumerations, in the order of their values: a new value goes at
// the end of its enumeration and of its list here.
constexpr std::array<const char*, 3> channelSelectionNames{"both", "ch1", "ch2"};
constexpr std::array<const char*, 4> mathModeNames{"off", "ch2-ch1", "ch1-ch2", "ch1*ch2"};
constexpr std::array<const char*, 4> measureModeNames{"off", "ch1", "ch2", "math"};
constexpr std::array<const char*, 8> measureTypeNames{"pp",     "avg",  "rms", "freq",
                                                      "period", "duty", "max", "min"};
constexpr std::array<const char*, 3> viewNames{"chart", "multimeter", "trend"};
constexpr std::array<const char*, 3> advancedNames{"off", "xy", "fft"};
constexpr std::array<const char*, 8> waveformNames{
    "sine", "triangle", "square", "dc", "arbitrary0", "arbitrary1", "arbitrary2", "arbitrary3"};

constexpr std::array<const char*, 2> stimulusNames{"ch1", "ch2"};
// Each flag of a point; the file names them as the sweep's CSV does.
constexpr std::array<bool PointFlags::*, 6> pointFlags{
    &PointFlags::clipCh1,  &PointFlags::clipCh2, &PointFlags::smallCh1,
    &PointFlags::smallCh2, &PointFlags::notSine, &PointFlags::fewPeriods};

template <class E, std::size_t N> QString nameOf(const std::array<const char*, N>& names, E value) {
    return QString::fromLatin1(names.at(static_cast<std::size_t>(value)));
}

QJsonArray numbers(const auto& values) {
    QJsonArray out;
    for (const auto v : values)
        out.append(static_cast<double>(v));
    return out;
}

QJsonObject calibrationJson(const ChannelCalibration& c) {
    return {{QStringLiteral("zeroCount"), c.zeroCount},
            {QStringLiteral("voltsPerCount"), c.voltsPerCount},
            {QStringLiteral("boardGain"), c.boardGain}};
}

QJsonObject frameJson(const SessionFrame& f) {
    return {{QStringLiteral("ch1"), numbers(f.ch1)},
            {QStringLiteral("ch2"), numbers(f.ch2)},
            {QStringLiteral("timebase"), f.capture.timebaseIndex},
            {QStringLiteral("ch1Scale"), f.capture.ch1ScaleIndex},
            {QStringLiteral("ch2Scale"), f.capture.ch2ScaleIndex},
            {QStringLiteral("ch1Calibration"), calibrationJson(f.capture.ch1Calibration)},
            {QStringLiteral("ch2Calibration"), calibrationJson(f.capture.ch2Calibration)}};
}

QJsonArray pointsJson(const PointList& points) {
    QJsonArray out;
    for (const QPointF& p : points)
        out.append(QJsonArray{p.x(), p.y()});
    return out;
}

QJsonObject scopeJson(const ScopeSettings& s) {
    return {
        {QStringLiteral("timebase"), s.timebaseIndex},
        {QStringLiteral("ch1Scale"), s.ch1ScaleIndex},
        {QStringLiteral("ch2Scale"), s.ch2ScaleIndex},
        {QStringLiteral("mathScale"), s.mathScaleIndex},
        {QStringLiteral("ch1Offset"), s.ch1Offset},
        {QStringLiteral("ch2Offset"), s.ch2Offset},
        {QStringLiteral("mathOffset"), s.mathOffset},
        {QStringLiteral("triggerChannel"), s.triggerChannel},
        {QStringLiteral("triggerRising"), s.isRisingEdge},
        {QStringLiteral("triggerLevel"), s.triggerLevel},
        {QStringLiteral("triggerPosition"), s.triggerPosition},
        {QStringLiteral("channels"), nameOf(channelSelectionNames, s.channelSelection)},
        {QStringLiteral("math"), nameOf(mathModeNames, s.mathMode)},
        {QStringLiteral("cursors"), nameOf(measureModeNames, s.measureMode)},
        {QStringLiteral("cursorT1"), s.cursorT1},
        {QStringLiteral("cursorT2"), s.cursorT2},
        {QStringLiteral("cursorV1Ch1"), s.cursorV1Ch1},
        {QStringLiteral("cursorV2Ch1"), s.cursorV2Ch1},
        {QStringLiteral("cursorV1Ch2"), s.cursorV1Ch2},
        {QStringLiteral("cursorV2Ch2"), s.cursorV2Ch2},
        {QStringLiteral("cursorV1Math"), s.cursorV1Math},
        {QStringLiteral("cursorV2Math"), s.cursorV2Math},
        {QStringLiteral("ch1Statistic"), nameOf(measureTypeNames, s.ch1MeasureType)},
        {QStringLiteral("ch2Statistic"), nameOf(measureTypeNames, s.ch2MeasureType)},
        {QStringLiteral("view"), nameOf(viewNames, s.view)},
        {QStringLiteral("display"), nameOf(advancedNames, s.advancedMode)},
        {QStringLiteral("controlsExpanded"), s.controlsExpanded},
        {QStringLiteral("generatorShown"), s.generatorVisible},
    };
}

// JSON has no NaN or infinity. A value that could not be measured is written as null; an infinite
// one by its name, as the sweep's CSV writes it: a channel that shows no signal at all gives a
// gain of minus infinity, which the read-outs take as the curve's lowest point.
QJsonValue measuredJson(double value) {
    if (std::isnan(value))
        return QJsonValue(QJsonValue::Null);
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    return value;
}

QJsonObject sweepJson(const SweepRecord& sweep) {
    QJsonArray measured;
    for (const ResponsePoint& p : sweep.points) {
        QJsonArray flags;
        for (const std::string_view name : flagNames(p.flags))
            flags.append(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        measured.append(
            QJsonObject{{QStringLiteral("frequencyHz"), p.frequencyHz},
                        {QStringLiteral("gainDb"), measuredJson(p.gainDb)},
                        {QStringLiteral("phaseDeg"), measuredJson(p.phaseDeg)},
                        {QStringLiteral("gainUncertaintyDb"), measuredJson(p.gainSdDb)},
                        {QStringLiteral("phaseUncertaintyDeg"), measuredJson(p.phaseSdDeg)},
                        {QStringLiteral("flags"), flags},
                        {QStringLiteral("frames"), p.frames},
                        {QStringLiteral("timebase"), p.timebaseIndex},
                        {QStringLiteral("gains"), numbers(p.gainIndex)}});
    }
    const SweepSettings& s = sweep.settings;
    return {{QStringLiteral("startHz"), s.startHz},
            {QStringLiteral("stopHz"), s.stopHz},
            {QStringLiteral("points"), s.points},
            {QStringLiteral("framesPerPoint"), s.framesPerPoint},
            {QStringLiteral("stimulus"), nameOf(stimulusNames, s.roles)},
            {QStringLiteral("measured"), measured}};
}

// What a check found wrong, with where in the file.
struct Refusal {
    QString text;
};

class Reader {
    Q_DECLARE_TR_FUNCTIONS(vesk::SessionFile)
public:
    Reader(QJsonObject object, QString path) : object_(std::move(object)), path_(std::move(path)) {}

    [[noreturn]] void refuse(const QString& key, const QString& what) const {
        throw Refusal{QStringLiteral("%1: %2").arg(where(key), what)};
    }

    QJsonValue required(const QString& key) const {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined())
            refuse(key, tr("missing"));
        return v;
    }

    double number(const QString& key, double min, double max) const {
        return checkedNumber(required(key), key, min, max);
    }
    double checkedNumber(const QJsonValue& v, const QString& key, double min, double max) const {
        if (!v.isDouble() || !(v.toDouble() >= min && v.toDouble() <= max))
            refuse(key, tr("not a number from %1 to %2").arg(min).arg(max));
        return v.toDouble();
    }
    int whole(const QString& key, int min, int max) const {
        const QJsonValue v = required(key);
        const double d = v.toDouble();
        if (!v.isDouble() || !(d >= min && d <= max) || d != std::floor(d))
            refuse(key, tr("not a whole number from %1 to %2").arg(min).arg(max));
        return static_cast<int>(d);
    }
    bool boolean(const QString& key) const {
        const QJsonValue v = required(key);
        if (!v.isBool())
            refuse(key, tr("not true or false"));
        return v.toBool();
    }
    QString text(const QString& key, int maxChars) const {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isString() || v.toString().size() > maxChars)
            refuse(key, tr("not a text of at most %1 characters").arg(maxChars));
        return v.toString();
    }
    template <class E, std::size_t N>
    E name(const QString& key, const std::array<const char*, N>& names) const {
        const QJsonValue v = required(key);
        for (std::size_t i = 0; i < N; ++i)
            if (v.isString() && v.toString() == QLatin1String(names[i]))
                return static_cast<E>(i);
        QStringList all;
        for (const char* n : names)
            all << QString::fromLatin1(n);
        refuse(key, tr("not one of %1").arg(all.join(QStringLiteral(", "))));
    }
    Reader object(const QString& key) const {
        const QJsonValue v = required(key);
        if (!v.isObject())
            refuse(key, tr("not an object"));
        return Reader(v.toObject(), where(key));
    }
    // The array at the key, of at most `max` entries; none for null when `nullable`.
    QJsonArray array(const QString& key, qsizetype max) const {
        const QJsonValue v = required(key);
        if (!v.isArray())
            refuse(key, tr("not a list"));
        if (v.toArray().size() > max)
            refuse(key, tr("more than %1 entries").arg(max));
        return v.toArray();
    }
    bool isNull(const QString& key) const { return object_.value(key).isNull(); }
    bool has(const QString& key) const { return object_.contains(key); }
    QString where(const QString& key) const {
        return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key;
    }

private:
    QJsonObject object_;
    QString path_;
};

Reader element(const Reader& parent, const QString& key, const QJsonArray& array, qsizetype i) {
    const QString at = QStringLiteral("%1[%2]").arg(key).arg(i);
    if (!array.at(i).isObject())
        parent.refuse(at, Reader::tr("not an object"));
    return Reader(array.at(i).toObject(), parent.where(at));
}

ChannelCalibration readCalibration(const Reader& r) {
    ChannelCalibration c;
    c.zeroCount = r.number(QStringLiteral("zeroCount"), -1e6, 1e6);
    // The conversion divides by neither, but a zero or negative one gives no volts at all.
    c.voltsPerCount = r.number(QStringLiteral("voltsPerCount"), 1e-9, 1e3);
    c.boardGain = r.number(QStringLiteral("boardGain"), 1e-6, 1e6);
    return c;
}

std::vector<float> readSamples(const Reader& r, const QString& key) {
    const QJsonArray values = r.array(key, sessionFrameSamples);
    if (!values.isEmpty() && values.size() != sessionFrameSamples)
        r.refuse(key, Reader::tr("not %1 samples or none").arg(sessionFrameSamples));
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        out.push_back(static_cast<float>(
            r.checkedNumber(values.at(i), QStringLiteral("%1[%2]").arg(key).arg(i), 0, 4095)));
    return out;
}

SessionFrame readFrame(const Reader& r) {
    SessionFrame f;
    f.ch1 = readSamples(r, QStringLiteral("ch1"));
    f.ch2 = readSamples(r, QStringLiteral("ch2"));
    if (f.ch1.empty() && f.ch2.empty())
        r.refuse(QStringLiteral("ch1"), Reader::tr("neither channel has samples"));
    f.capture.timebaseIndex = r.whole(QStringLiteral("timebase"), 0, Timebase::count - 1);
    f.capture.ch1ScaleIndex = r.whole(QStringLiteral("ch1Scale"), 0, GainStep::count - 1);
    f.capture.ch2ScaleIndex = r.whole(QStringLiteral("ch2Scale"), 0, GainStep::count - 1);
    f.capture.ch1Calibration = readCalibration(r.object(QStringLiteral("ch1Calibration")));
    f.capture.ch2Calibration = readCalibration(r.object(QStringLiteral("ch2Calibration")));
    return f;
}

PointList readPoints(const Reader& r, const QString& key) {
    const QJsonArray values = r.array(key, sessionMaxReferencePoints);
    PointList out;
    out.reserve(static_cast<std::size_t>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(key).arg(i);
        const QJsonArray pair = values.at(i).toArray();
        if (!values.at(i).isArray() || pair.size() != 2)
            r.refuse(at, Reader::tr("not a pair of numbers"));
        const double t = r.checkedNumber(pair.at(0), at, -1e9, 1e9);
        const double v = r.checkedNumber(pair.at(1), at, -1e9, 1e9);
        if (!out.empty() && !(t > out.back().x()))
            r.refuse(at, Reader::tr("its time is not after the one before"));
        out.emplace_back(t, v);
    }
    return out;
}

ScopeSettings readScope(const Reader& r) {
    ScopeSettings s;
    const int timebases = Timebase::count - 1;
    const int gains = GainStep::count - 1;
    // Offsets and cursors in divisions, levels in volts: far beyond the screen is still a value
    // the screen can step back from; only what no control could set is refused.
    constexpr double far = 1e6;
    s.timebaseIndex = r.whole(QStringLiteral("timebase"), 0, timebases);
    s.ch1ScaleIndex = r.whole(QStringLiteral("ch1Scale"), 0, gains);
    s.ch2ScaleIndex = r.whole(QStringLiteral("ch2Scale"), 0, gains);
    s.mathScaleIndex = r.whole(QStringLiteral("mathScale"), 0, gains);
    s.ch1Offset = r.number(QStringLiteral("ch1Offset"), -far, far);
    s.ch2Offset = r.number(QStringLiteral("ch2Offset"), -far, far);
    s.mathOffset = r.number(QStringLiteral("mathOffset"), -far, far);
    s.triggerChannel = r.whole(QStringLiteral("triggerChannel"), 1, 2);
    s.isRisingEdge = r.boolean(QStringLiteral("triggerRising"));
    s.triggerLevel = r.number(QStringLiteral("triggerLevel"), -far, far);
    s.triggerPosition = r.number(QStringLiteral("triggerPosition"), 0, 511);
    s.channelSelection =
        r.name<ChannelSelection>(QStringLiteral("channels"), channelSelectionNames);
    s.mathMode = r.name<MathMode>(QStringLiteral("math"), mathModeNames);
    s.measureMode = r.name<MeasureMode>(QStringLiteral("cursors"), measureModeNames);
    s.cursorT1 = r.number(QStringLiteral("cursorT1"), -far, far);
    s.cursorT2 = r.number(QStringLiteral("cursorT2"), -far, far);
    s.cursorV1Ch1 = r.number(QStringLiteral("cursorV1Ch1"), -far, far);
    s.cursorV2Ch1 = r.number(QStringLiteral("cursorV2Ch1"), -far, far);
    s.cursorV1Ch2 = r.number(QStringLiteral("cursorV1Ch2"), -far, far);
    s.cursorV2Ch2 = r.number(QStringLiteral("cursorV2Ch2"), -far, far);
    s.cursorV1Math = r.number(QStringLiteral("cursorV1Math"), -far, far);
    s.cursorV2Math = r.number(QStringLiteral("cursorV2Math"), -far, far);
    s.ch1MeasureType = r.name<MeasureType>(QStringLiteral("ch1Statistic"), measureTypeNames);
    s.ch2MeasureType = r.name<MeasureType>(QStringLiteral("ch2Statistic"), measureTypeNames);
    s.view = r.name<MainView>(QStringLiteral("view"), viewNames);
    s.advancedMode = r.name<AdvancedMode>(QStringLiteral("display"), advancedNames);
    s.controlsExpanded = r.boolean(QStringLiteral("controlsExpanded"));
    s.generatorVisible = r.boolean(QStringLiteral("generatorShown"));
    return s;
}

void readGenerator(const Reader& r, Session& session) {
    GeneratorSettings& g = session.generator;
    g.waveform = r.name<Waveform>(QStringLiteral("waveform"), waveformNames);
    g.frequency = r.number(QStringLiteral("frequency"), 0.3, 15258.0);
    g.dcLevel = r.number(QStringLiteral("dcLevel"), 0.0, 5.0);
    const QString key = QStringLiteral("slots");
    const QJsonArray slotList = r.array(key, arbitrarySlotCount);
    if (slotList.size() != arbitrarySlotCount)
        r.refuse(key, Reader::tr("not %1 entries").arg(arbitrarySlotCount));
    for (qsizetype i = 0; i < slotList.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(key).arg(i);
        if (slotList.at(i).isNull())
            continue;
        const QJsonArray samples = slotList.at(i).toArray();
        if (!slotList.at(i).isArray() || samples.size() != sessionSlotSamples)
            r.refuse(at, Reader::tr("not null or %1 samples").arg(sessionSlotSamples));
        std::vector<int> out;
        for (qsizetype j = 0; j < samples.size(); ++j) {
            const QJsonValue v = samples.at(j);
            const double d = v.toDouble();
            if (!v.isDouble() || !(d >= 0 && d <= 255) || d != std::floor(d))
                r.refuse(QStringLiteral("%1[%2]").arg(at).arg(j),
                         Reader::tr("not a whole number from 0 to 255"));
            out.push_back(static_cast<int>(d));
        }
        session.arbitrarySlots[static_cast<std::size_t>(i)] = std::move(out);
    }
}

void readReferences(const Reader& r, Session& session) {
    const QString key = QStringLiteral("references");
    const QJsonArray refs = r.array(key, 2);
    if (refs.size() != 2)
        r.refuse(key, Reader::tr("not 2 entries"));
    for (qsizetype i = 0; i < refs.size(); ++i) {
        if (refs.at(i).isNull())
            continue;
        const Reader ref = element(r, key, refs, i);
        SessionReference out;
        out.shown = ref.boolean(QStringLiteral("shown"));
        out.start = ref.number(QStringLiteral("start"), -1e9, 1e9);
        out.trace.channels[0] = readPoints(ref, QStringLiteral("ch1"));
        out.trace.channels[1] = readPoints(ref, QStringLiteral("ch2"));
        if (out.trace.isEmpty())
            ref.refuse(QStringLiteral("ch1"), Reader::tr("neither channel has points"));
        session.references[static_cast<std::size_t>(i)] = std::move(out);
    }
}

PointFlags readFlags(const Reader& r) {
    const QString key = QStringLiteral("flags");
    const QJsonArray names = r.array(key, static_cast<qsizetype>(pointFlags.size()));
    PointFlags flags;
    for (qsizetype i = 0; i < names.size(); ++i) {
        bool known = false;
        for (bool PointFlags::*flag : pointFlags) {
            PointFlags one;
            one.*flag = true;
            const std::string_view name = flagNames(one).front();
            if (names.at(i).toString() ==
                QLatin1String(name.data(), static_cast<qsizetype>(name.size()))) {
                flags.*flag = true;
                known = true;
            }
        }
        if (!known)
            r.refuse(QStringLiteral("%1[%2]").arg(key).arg(i), Reader::tr("not a flag"));
    }
    return flags;
}

// A measured value, NaN where the file says it could not be measured, or an infinity where the
// range of the value goes that way.
double measuredValue(const Reader& r, const QString& key, double min, double max) {
    if (r.isNull(key))
        return std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const QJsonValue v = r.required(key);
    if (v == QJsonValue(QStringLiteral("-Infinity")) && min < 0)
        return -infinity;
    if (v == QJsonValue(QStringLiteral("Infinity")) && max > 0)
        return infinity;
    return r.checkedNumber(v, key, min, max);
}

SweepRecord readSweep(const Reader& r) {
    SweepRecord sweep;
    SweepSettings& s = sweep.settings;
    s.startHz = r.number(QStringLiteral("startHz"), generatorMinFrequency, generatorMaxFrequency);
    s.stopHz = r.number(QStringLiteral("stopHz"), generatorMinFrequency, generatorMaxFrequency);
    if (!(s.startHz < s.stopHz))
        r.refuse(QStringLiteral("stopHz"), Reader::tr("not above startHz"));
    s.points = r.whole(QStringLiteral("points"), minSweepPoints, maxSweepPoints);
    s.framesPerPoint = r.whole(QStringLiteral("framesPerPoint"), 1, maxFramesPerPoint);
    s.roles = r.name<ChannelRoles>(QStringLiteral("stimulus"), stimulusNames);
    const QString key = QStringLiteral("measured");
    const QJsonArray measured = r.array(key, s.points);
    // Far beyond what a pair of inputs could show; only what no sweep could measure is refused.
    constexpr double far = 1e9;
    for (qsizetype i = 0; i < measured.size(); ++i) {
        const Reader m = element(r, key, measured, i);
        ResponsePoint p;
        p.frequencyHz =
            m.number(QStringLiteral("frequencyHz"), generatorMinFrequency, generatorMaxFrequency);
        if (!sweep.points.empty() && !(p.frequencyHz > sweep.points.back().frequencyHz))
            m.refuse(QStringLiteral("frequencyHz"), Reader::tr("not above the point before"));
        p.gainDb = measuredValue(m, QStringLiteral("gainDb"), -far, far);
        p.phaseDeg = measuredValue(m, QStringLiteral("phaseDeg"), -far, far);
        p.gainSdDb = measuredValue(m, QStringLiteral("gainUncertaintyDb"), 0, far);
        p.phaseSdDeg = measuredValue(m, QStringLiteral("phaseUncertaintyDeg"), 0, far);
        p.flags = readFlags(m);
        p.frames = m.whole(QStringLiteral("frames"), 0, maxFramesPerPoint);
        p.timebaseIndex = m.whole(QStringLiteral("timebase"), 0, Timebase::count - 1);
        const QString gainsKey = QStringLiteral("gains");
        const QJsonArray gains = m.array(gainsKey, 2);
        if (gains.size() != 2)
            m.refuse(gainsKey, Reader::tr("not 2 entries"));
        for (qsizetype c = 0; c < 2; ++c) {
            const QJsonValue v = gains.at(c);
            const double d = v.toDouble();
            if (!v.isDouble() || !(d >= 0 && d <= GainStep::count - 1) || d != std::floor(d))
                m.refuse(
                    QStringLiteral("%1[%2]").arg(gainsKey).arg(c),
                    Reader::tr("not a whole number from %1 to %2").arg(0).arg(GainStep::count - 1));
            p.gainIndex[static_cast<std::size_t>(c)] = static_cast<int>(d);
        }
        sweep.points.push_back(p);
    }
    return sweep;
}

// "1.0" -> {1, 0}; none for anything else.
std::optional<std::pair<int, int>> versionOf(const QJsonValue& v) {
    const QStringList parts = v.toString().split(QLatin1Char('.'));
    if (!v.isString() || parts.size() != 2)
        return std::nullopt;
    bool okMajor = false, okMinor = false;
    const int major = parts[0].toInt(&okMajor);
    const int minor = parts[1].toInt(&okMinor);
    if (!okMajor || !okMinor || major < 0 || minor < 0)
        return std::nullopt;
    return std::pair{major, minor};
}

} // namespace

bool SessionFrame::operator==(const SessionFrame& o) const {
    const auto sameCalibration = [](const ChannelCalibration& a, const ChannelCalibration& b) {
        return a.zeroCount == b.zeroCount && a.voltsPerCount == b.voltsPerCount &&
               a.boardGain == b.boardGain;
    };
    return ch1 == o.ch1 && ch2 == o.ch2 && capture.timebaseIndex == o.capture.timebaseIndex &&
           capture.ch1ScaleIndex == o.capture.ch1ScaleIndex &&
           capture.ch2ScaleIndex == o.capture.ch2ScaleIndex &&
           sameCalibration(capture.ch1Calibration, o.capture.ch1Calibration) &&
           sameCalibration(capture.ch2Calibration, o.capture.ch2Calibration);
}

QByteArray sessionFileBytes(const Session& s) {
    QJsonArray slotList;
    for (const auto& slot : s.arbitrarySlots)
        slotList.append(slot ? QJsonValue(numbers(*slot)) : QJsonValue(QJsonValue::Null));
    QJsonArray earlier;
    for (const SessionFrame& f : s.earlier)
        earlier.append(frameJson(f));
    QJsonArray references;
    for (const auto& ref : s.references)
        references.append(ref ? QJsonValue(QJsonObject{
                                    {QStringLiteral("shown"), ref->shown},
                                    {QStringLiteral("start"), ref->start},
                                    {QStringLiteral("ch1"), pointsJson(ref->trace.channels[0])},
                                    {QStringLiteral("ch2"), pointsJson(ref->trace.channels[1])},
                                })
                              : QJsonValue(QJsonValue::Null));
    const QJsonObject root{
        {QStringLiteral("format"), QString::fromLatin1(formatName)},
        {QStringLiteral("version"),
         QStringLiteral("%1.%2").arg(sessionMajorVersion).arg(sessionMinorVersion)},
        {QStringLiteral("savedAt"), s.savedAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("note"), s.note},
        {QStringLiteral("device"), QJsonObject{{QStringLiteral("address"), s.deviceAddress},
                                               {QStringLiteral("serial"), s.deviceSerial},
                                               {QStringLiteral("firmware"), s.deviceFirmware}}},
        {QStringLiteral("scope"), scopeJson(s.scope)},
        {QStringLiteral("generator"),
         QJsonObject{{QStringLiteral("waveform"), nameOf(waveformNames, s.generator.waveform)},
                     {QStringLiteral("frequency"), s.generator.frequency},
                     {QStringLiteral("dcLevel"), s.generator.dcLevel},
                     {QStringLiteral("slots"), slotList}}},
        {QStringLiteral("held"),
         s.held ? QJsonValue(frameJson(*s.held)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("earlier"), earlier},
        {QStringLiteral("references"), references},
        {QStringLiteral("sweep"),
         s.sweep ? QJsonValue(sweepJson(*s.sweep)) : QJsonValue(QJsonValue::Null)},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

SessionRead readSessionFile(QByteArrayView bytes) {
    SessionRead out;
    if (bytes.size() > sessionMaxFileBytes) {
        out.problem =
            Reader::tr("the file is larger than %1 MB").arg(sessionMaxFileBytes / (1024 * 1024));
        return out;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        out.problem = Reader::tr("the file is damaged (%1) at byte %2")
                          .arg(error.errorString())
                          .arg(error.offset);
        return out;
    }
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")) != QLatin1String(formatName)) {
        out.problem = Reader::tr("not a session file");
        return out;
    }
    const auto version = versionOf(root.value(QStringLiteral("version")));
    if (!version) {
        out.problem = Reader::tr("the session's version cannot be read");
        return out;
    }
    if (version->first != sessionMajorVersion) {
        out.problem = Reader::tr("the session has version %1.%2; this program opens version %3.x")
                          .arg(version->first)
                          .arg(version->second)
                          .arg(sessionMajorVersion);
        return out;
    }
    out.minorVersion = version->second;
    try {
        const Reader r(root, QString());
        Session s;
        const QString savedAt = r.text(QStringLiteral("savedAt"), 64);
        s.savedAt = QDateTime::fromString(savedAt, Qt::ISODateWithMs);
        if (!s.savedAt.isValid())
            r.refuse(QStringLiteral("savedAt"), Reader::tr("not a date and time"));
        s.savedAt = s.savedAt.toUTC();
        s.note = r.text(QStringLiteral("note"), sessionMaxNoteChars);
        const Reader device = r.object(QStringLiteral("device"));
        s.deviceAddress = device.text(QStringLiteral("address"), 1000);
        s.deviceSerial = device.text(QStringLiteral("serial"), 1000);
        s.deviceFirmware = device.text(QStringLiteral("firmware"), 1000);
        s.scope = readScope(r.object(QStringLiteral("scope")));
        readGenerator(r.object(QStringLiteral("generator")), s);
        if (!r.isNull(QStringLiteral("held")))
            s.held = readFrame(r.object(QStringLiteral("held")));
        const QString earlierKey = QStringLiteral("earlier");
        const QJsonArray earlier = r.array(earlierKey, sessionMaxEarlierFrames);
        for (qsizetype i = 0; i < earlier.size(); ++i)
            s.earlier.push_back(readFrame(element(r, earlierKey, earlier, i)));
        readReferences(r, s);
        // Before 1.1 the key was not ours: a 1.0 file's sweep, if any, is skipped.
        const QString sweepKey = QStringLiteral("sweep");
        if (out.minorVersion >= 1 && !r.isNull(sweepKey) && r.has(sweepKey))
            s.sweep = readSweep(r.object(sweepKey));
        out.session = std::move(s);
    } catch (const Refusal& refusal) {
        out.problem = refusal.text;
    }
    return out;
}

} // namespace vesk
