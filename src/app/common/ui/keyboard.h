#pragma once

// Keyboard use across the program, installed once on the application: a ring drawn around the
// control that has the keyboard focus (two tones, so that it shows on any ground and on any fill,
// left away when the focus came from a click), Enter/Return and Space pressing the focused button
// even where a screen binds them (the oscilloscope binds Space to run / stop), and the arrow keys
// left to a focused control that moves with them (the page keys to one that pages with them).
// While no ring shows (after a click) Space is the screen's key, and so are the arrows on any
// control that does not move with them.

#include <QColor>

#include <vector>

class QAbstractButton;
class QWidget;

namespace vesk::keyboard {

void install();
// Whether the control moves with the arrow keys (sliders, fields, lists, menus, tabs, a group's
// buttons): while it has the focus the arrows are its own, whatever a screen binds them to.
bool usesArrowKeys(const QWidget* widget);
// Whether the control pages with Page Up / Page Down (sliders, spin boxes, lists, text areas):
// while it has the focus they are its own too.
bool pagesWithKeys(const QWidget* widget);
// The buttons form a row that the arrow keys walk, as a radio group's (the generator's waveform
// segments), while each is still a stop of Tab: Left/Up and Right/Down move the focus to the
// previous and the next one that can take it.
void arrowRow(const std::vector<QAbstractButton*>& buttons);
// The control that gets the keys: the focus widget or, in a panel that a graphics view shows (the
// view holds the window's focus), the panel's focused control.
QWidget* focusedControl();
// The ring's two tones.
QColor focusRingOuter();
QColor focusRingInner();

} // namespace vesk::keyboard
