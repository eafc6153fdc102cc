// The trace-frame decoder against arbitrary bytes: short frames are refused, nothing else throws,
// and every decoded channel has 512 counts within the 16-bit range.
#include "device/scope_client.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const vesk::Channels channels = vesk::ScopeClient::processRawData(body);
        for (const auto* channel : {&channels.ch1, &channels.ch2}) {
            if (!channel->empty() && channel->size() != 512)
                std::abort();
            for (float v : *channel)
                if (!(v >= 0 && v <= 65535))
                    std::abort();
        }
    } catch (const std::out_of_range&) {
        if (size >= 1024)
            std::abort();
    }
    return 0;
}
