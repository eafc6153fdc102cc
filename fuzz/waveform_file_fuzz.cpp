// The waveform-file reader against arbitrary bytes: either no samples at all, or exactly 256 in
// range, with a count that covers them; and a backup of what it read reads back the same.
#include "generator/waveform_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const vesk::WaveformImport result = vesk::parseWaveformFile(bytes);
    if (result.samples.empty()) {
        if (result.count != 0)
            std::abort();
        return 0;
    }
    if (result.samples.size() != 256 || result.count < 1)
        std::abort();
    for (int sample : result.samples)
        if (sample < 0 || sample > 255)
            std::abort();
    const vesk::WaveformImport again = vesk::parseWaveformFile(vesk::waveformBackupText(result.samples));
    if (again.samples != result.samples || again.count != 256)
        std::abort();
    return 0;
}
