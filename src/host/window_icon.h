#pragma once

namespace vesk::host {

// Gives the program's windows their icon once the first frame is on the screen. Reading the PNG
// makes Qt load every image-format plug-in it has (SVG, GIF, ICO, JPEG and their libraries), about
// 3 ms that the first frame does not need; the window manager shows the icon a moment later.
// Call it once the application exists.
void setWindowIconAfterFirstFrame();

} // namespace vesk::host
