// The song-file reader against arbitrary bytes: a song it reads writes itself back as JSON that
// reads as the same song.
#include "piano/song.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<vesk::Song> song = vesk::Song::fromFileBytes(bytes);
    if (!song)
        return 0;
    for (const vesk::SongNote& note : song->notes)
        vesk::noteNameToFrequency(note.name);
    const std::optional<vesk::Song> again = vesk::Song::fromFileBytes(song->toJson());
    if (!again || *again != *song)
        std::abort();
    return 0;
}
