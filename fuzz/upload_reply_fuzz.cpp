// The upload reply reader against arbitrary bytes: a status comes only from an HTTP/1.x first line.
#include "device/scope_client.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto status = vesk::parseUploadStatus(text);
    if (status &&
        !text.left(text.indexOf(QStringLiteral("\r\n"))).contains(QStringLiteral("HTTP/1.")))
        std::abort();
    return 0;
}
