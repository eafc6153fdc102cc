#pragma once

namespace vesk {

// What the oscilloscope screen's main area shows: the chart, or one of the multimeter's two DC
// views. The scope steps through them with its V button; the multimeter reads and ranges while one
// of its views is shown.
enum class MainView { chart, multimeter, trend };

} // namespace vesk
