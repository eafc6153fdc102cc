#pragma once

// What the accessibility helpers' files share: the program's factory of accessible interfaces, and
// the interfaces of the controls that Qt's own read without what this program needs (a second
// action, a state kept by the screen, a value in units, a combo box named by its label).

#include <QAccessibleTextInterface>

class QAccessibleInterface;
class QString;
class QWidget;

namespace vesk::a11y::detail {

// A text that a screen reader reads and cannot edit, without a caret or a selection: what a
// reading shows, a combo box's entry. Orca reads an object's shown text through this interface.
class ShownText : public QAccessibleTextInterface {
public:
    virtual QString shownText() const = 0;

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return shownText().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(shownText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

// The number a reading shows ("03.351 V": 3.351), in the unit it shows; not a number when it
// shows none, or more than one. A reading's value, for a reader that speaks value changes.
double readingNumber(const QString& reading);

// Makes sure the program's factory is asked for every interface.
void installFactory();
// Drops the interface Qt may have made of the widget already, so that the next query makes ours.
void remake(QWidget* widget);
// The interface of a control marked by readInUnits, nameByLabel, addSecondAction or setToggled;
// nullptr for any other widget.
QAccessibleInterface* controlInterface(QWidget* widget);

} // namespace vesk::a11y::detail
