#pragma once

// When the emulated device has a new frame: as a device, it takes one at most every 100 ms, or
// every acquisition time when that is longer (512 display positions at the time base in force),
// and a request in between gets the latest one again. A command starts a new acquisition, so the
// first frame served after it is one taken after it: a request that comes sooner waits for it.
// Clients that drop the first frame after a command, in case it was taken before, rely on that.

#include <cstdint>
#include <optional>

namespace vesk::emulator {

class Acquisition {
public:
    // A setting changed at nowMs: the frame under way is of the old settings and never served.
    void restart(std::int64_t nowMs);
    // How long a frame request at nowMs waits for its frame: until the first acquisition after a
    // command has finished; 0 when a frame of the settings in force is there.
    int waitMs(std::int64_t nowMs, int intervalMs) const;
    // Whether a request at nowMs gets a frame taken since the last one served (true) or the
    // latest again (false); the frame counts as served. A request that did not wait takes the
    // first frame after a command as though it had.
    bool takeNewFrame(std::int64_t nowMs, int intervalMs);

private:
    // Frames are taken one after the other from this time on, each intervalMs long.
    std::optional<std::int64_t> startMs_;
    std::int64_t served_ = 0; // the number of the frame served last; 0 before the first
};

} // namespace vesk::emulator
