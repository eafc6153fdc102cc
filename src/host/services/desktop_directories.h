#pragma once

// Where the programs keep their files: the user's documents, a private folder for temporary files,
// and the data folder. The window and the command-line program both use these, so that the
// through calibration kept by one is found by the other. Nothing in here needs a widget.

#include "platform/services.h"

namespace vesk::host {

// The names the window runs under. Its data folder is named after them, whichever program asks.
inline constexpr char organizationName[] = "vesk";
inline constexpr char windowApplicationName[] = "vesk_scope";

class DesktopDirectories final : public platform::Directories {
public:
    QString documentsDir() const override;
    QString privateTempDir() const override;
    QString appDataDir() const override;
};

} // namespace vesk::host
