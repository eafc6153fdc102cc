#pragma once

#include "shell/screen_context.h"

#include <memory>

namespace vesk {

class Device;
class Screen;
struct Session;

// The oscilloscope screen for a device with the features it hosts: the generator's controller and
// panel, the multimeter's DC feed and views, and the way into the piano, wired to the
// oscilloscope's state.
// With a session, the screen shows it on `device` (the offline one) in place of a live trace.
Screen* buildScopeScreen(const ScreenContext& context, std::shared_ptr<Device> device,
                         std::shared_ptr<const Session> session = {});

} // namespace vesk
