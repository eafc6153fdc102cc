#pragma once

// What a device's firmware version says: the version read from its text, and which features it
// has (arbitrary waveforms from 2.1.0, on-demand recalibration from 2.2.0, the piano's tone
// endpoint from 2.0.0).

#include "device/device.h"

#include <QString>

#include <array>
#include <optional>

namespace vesk {

using Semver = std::array<int, 3>;

// The first "v?major[.minor[.patch]]" anywhere in the trimmed text; missing parts count as 0.
std::optional<Semver> parseSemver(const std::optional<QString>& text);
// True from 2.<minor> on (any 3.x and later too); the patch number never matters.
bool isVersionAtLeast(const std::optional<QString>& text, int minor);
std::optional<int> parseMajorVersion(const std::optional<QString>& text);
// Whether a device running this firmware has the feature.
bool firmwareSupports(const std::optional<QString>& version, Feature feature);

} // namespace vesk
