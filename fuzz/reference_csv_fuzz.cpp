// The reference-trace reader against arbitrary bytes: either a problem and no trace, or a trace
// of finite numbers whose times rise in each channel; and the stored text of what it read reads
// back as the same trace.
#include "scope/reference_csv.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const vesk::ReferenceCsv read = vesk::readReferenceCsv(bytes);
    if (read.problem != vesk::ReferenceCsv::Problem::none) {
        if (!read.trace.isEmpty())
            std::abort();
        return 0;
    }
    if (read.trace.isEmpty())
        std::abort();
    for (const vesk::PointList& channel : read.trace.channels)
        for (std::size_t i = 0; i < channel.size(); ++i)
            if (!std::isfinite(channel[i].x()) || !std::isfinite(channel[i].y()) ||
                (i > 0 && !(channel[i].x() > channel[i - 1].x())))
                std::abort();
    const vesk::ReferenceCsv again = vesk::readReferenceCsv(vesk::referenceCsvText(read.trace));
    if (again.problem != vesk::ReferenceCsv::Problem::none || !(again.trace == read.trace))
        std::abort();
    return 0;
}
