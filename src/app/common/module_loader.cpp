#include "common/module_loader.h"

#include "common/debug_log.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace vesk {

namespace {

// The folder of the library this function is in.
QString libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

QFunctionPointer resolveModuleFunction(const QString& fileName, const char* symbol,
                                       QString* error) {
    QLibrary module(libraryFolder() + QLatin1Char('/') + fileName);
    // Destroying the QLibrary leaves the module loaded: what it made stays valid.
    QFunctionPointer function = module.load() ? module.resolve(symbol) : nullptr;
    if (!function) {
        const QString reason = module.errorString();
        debugLog(QStringLiteral("module: %1: %2").arg(module.fileName(), reason));
        if (error)
            *error = reason;
    }
    return function;
}

} // namespace vesk
