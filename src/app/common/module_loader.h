#pragma once

// Parts of the program that need a large library only some runs use (Qt Multimedia for the beep,
// Qt Charts for the trend graph) are modules beside libvesk_app, loaded on first use: a start
// that never shows them does not pay for those libraries in time or memory.

#include <QFunctionPointer>
#include <QString>

namespace vesk {

// The function `symbol` of the module `fileName` (e.g. "libvesk_trend.so") in the folder of the
// program's library, where the build and the installation put the modules. The module stays loaded
// for the rest of the run. Null, with the reason in `error` (and the log), when the module or
// the function cannot be found.
QFunctionPointer resolveModuleFunction(const QString& fileName, const char* symbol,
                                       QString* error = nullptr);

} // namespace vesk
