#pragma once

// What the accessibility helpers' files share: the program's factory of accessible interfaces, and
// the interfaces of the controls that Qt's own read without what this program needs (a second
// action, a state kept by the screen, a value in units, a combo box named by its label).

class QAccessibleInterface;
class QWidget;

namespace vesk::a11y::detail {

// Makes sure the program's factory is asked for every interface.
void installFactory();
// Drops the interface Qt may have made of the widget already, so that the next query makes ours.
void remake(QWidget* widget);
// The interface of a control marked by readInUnits, nameByLabel, addSecondAction or setToggled;
// nullptr for any other widget.
QAccessibleInterface* controlInterface(QWidget* widget);

} // namespace vesk::a11y::detail
