#pragma once

#include "shell/screen_context.h"

#include <memory>

namespace vesk {

class Device;
class Screen;

// The oscilloscope screen for a device with the features it hosts: the generator's controller and
// panel, the multimeter's DC feed and views, and the way into the piano, wired to the
// oscilloscope's state.
Screen* buildScopeScreen(const ScreenContext& context, std::shared_ptr<Device> device);

} // namespace vesk
