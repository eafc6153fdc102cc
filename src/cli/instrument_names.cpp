#include "instrument_names.h"

#include "cli.h"

#include <QStringList>

#include <cmath>

namespace vesk::cli {

namespace {

QString latin(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

const QStringList shapeNames{QStringLiteral("sine"), QStringLiteral("triangle"),
                             QStringLiteral("square"), QStringLiteral("dc")};

} // namespace

Waveform waveformFromName(const QString& option, const QString& name) {
    const QString word = name.trimmed().toLower();
    if (const auto shape = shapeNames.indexOf(word); shape >= 0)
        return static_cast<Waveform>(shape);
    for (int slot = 0; slot < arbitrarySlotCount; ++slot)
        if (word == QStringLiteral("arb%1").arg(slot + 1))
            return *arbitraryWaveform(slot);
    throw UsageError(
        QStringLiteral("--%1 takes sine, triangle, square, dc or arb1 to arb%2, not '%3'")
            .arg(option)
            .arg(arbitrarySlotCount)
            .arg(name));
}

QString waveformName(std::optional<Waveform> waveform) {
    if (!waveform)
        return QStringLiteral("unknown");
    if (const auto slot = arbitrarySlotOf(*waveform))
        return QStringLiteral("arb%1").arg(*slot + 1);
    return shapeNames.value(static_cast<int>(*waveform));
}

ChannelSelection selectionFromName(const QString& option, const QString& name) {
    const QString word = name.trimmed().toLower();
    if (word == QLatin1String("both"))
        return ChannelSelection::both;
    if (word == QLatin1String("ch1"))
        return ChannelSelection::ch1;
    if (word == QLatin1String("ch2"))
        return ChannelSelection::ch2;
    throw UsageError(QStringLiteral("--%1 takes both, ch1 or ch2, not '%2'").arg(option, name));
}

QString selectionName(std::optional<ChannelSelection> selection) {
    if (!selection)
        return QStringLiteral("unknown");
    return *selection == ChannelSelection::both  ? QStringLiteral("both")
           : *selection == ChannelSelection::ch1 ? QStringLiteral("ch1")
                                                 : QStringLiteral("ch2");
}

Timebase timebaseFromName(const QString& option, const QString& name) {
    const QString word = name.trimmed().toLower().remove(QLatin1Char(' '));
    QStringList labels;
    for (int i = 0; i < Timebase::count; ++i) {
        const Timebase timebase = *Timebase::fromIndex(i);
        if (word == latin(timebase.label()))
            return timebase;
        labels << latin(timebase.label());
    }
    throw UsageError(QStringLiteral("--%1 takes one of the nine time bases %2, not '%3'")
                         .arg(option, labels.join(QStringLiteral(", ")), name));
}

QString timebaseName(Timebase timebase) {
    return latin(timebase.label());
}

GainStep gainFromVolts(const QString& option, const QString& text) {
    QString word = text.trimmed().toLower();
    double factor = 1;
    if (word.endsWith(QLatin1String("mv"))) {
        factor = 1e-3;
        word.chop(2);
    } else if (word.endsWith(QLatin1Char('v'))) {
        word.chop(1);
    }
    bool ok = false;
    const double volts = word.toDouble(&ok) * factor;
    for (int i = 0; ok && i < GainStep::count; ++i) {
        const GainStep step = *GainStep::fromIndex(i);
        if (std::fabs(step.voltsPerDiv() - volts) < 1e-9)
            return step;
    }
    throw UsageError(QStringLiteral("--%1 takes volts per division of 5, 2.5, 1, 0.5, 0.25, 0.1, "
                                    "0.05 or 0.025, not '%2'")
                         .arg(option, text));
}

QString gainName(std::optional<GainStep> step) {
    return step ? latin(step->label()) : QStringLiteral("unknown");
}

} // namespace vesk::cli
