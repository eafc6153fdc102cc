/*
 * Reads version numbers out of free text and turns them into yes-or-no answers about features.
 * firmwareSupports picks the rule: two features go through isVersionAtLeast and parseSemver, the
 * piano needs just the number from parseMajorVersion. Text that is absent or has no digit yields
 * no version, and so no feature.
 */
#include "device/firmware_version.h"

#include <QRegularExpression>

namespace vesk {

namespace {

int groupNumber(const QRegularExpressionMatch& match, int group) {
    bool ok = false;
    // An unmatched group is captured as an empty string, which toInt rejects, so 2.1 reads as 2,
    // 1, 0; a number too large for int also becomes 0.
    const int value = match.captured(group).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

std::optional<Semver> parseSemver(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("v?(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto match = pattern.match(text->trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return Semver{groupNumber(match, 1), groupNumber(match, 2), groupNumber(match, 3)};
}

bool isVersionAtLeast(const std::optional<QString>& text, int minor) {
    const auto version = parseSemver(text);
    if (!version)
        return false;
    // The patch number never matters.
    const int major = (*version)[0];
    const int versionMinor = (*version)[1];
    return major > 2 || (major == 2 && versionMinor >= minor);
}

std::optional<int> parseMajorVersion(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("v?(\\d+)"));
    const auto match = pattern.match(text->trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int major = match.captured(1).toInt(&ok);
    // Unlike in parseSemver, a number too large for int gives no version here, not 0.
    return ok ? std::optional<int>(major) : std::nullopt;
}

bool firmwareSupports(const std::optional<QString>& version, Feature feature) {
    // With 2.1.7, arbitrary waveforms and the piano are supported, calibration is not.
    switch (feature) {
    case Feature::arbitraryWaveforms:
        return isVersionAtLeast(version, 1);
    case Feature::calibration:
        return isVersionAtLeast(version, 2);
    case Feature::piano: {
        const std::optional<int> major = parseMajorVersion(version);
        return major && *major >= 2;
    }
    }
    return false;
}

} // namespace vesk
