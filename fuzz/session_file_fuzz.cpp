// The session reader against arbitrary bytes: either a problem and no session, or a session within
// the reader's limits that writes out and reads back as the same session.
#include "session/session_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const vesk::SessionRead read = vesk::readSessionFile(bytes);
    if (!read.session) {
        if (read.problem.isEmpty())
            std::abort();
        return 0;
    }
    const vesk::Session& s = *read.session;
    if (s.earlier.size() > vesk::sessionMaxEarlierFrames)
        std::abort();
    const vesk::SessionRead again = vesk::readSessionFile(vesk::sessionFileBytes(s));
    if (!again.session || !(*again.session == s))
        std::abort();
    return 0;
}
