#pragma once

// What Qt's own accessibility interfaces do not give a screen reader for this program's widgets:
// live readings read by their name, panels drawn through a scaling graphics view (whose widgets Qt
// does not list as the view's children), painted rows of keys, and texts spoken as they appear.
//
// What a screen reader speaks decides the shape of these: Orca reads a label by its name only
// (not its text or value), drops every name change of a label (the focused one's too) but speaks a
// value change of the object with the focus, and, of everything that appears, speaks only an
// object with the notification role. Qt 6.4's Alert event reaches no screen reader on Linux; its
// Notification role and the showing state a shown widget reports do.

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QGraphicsView;
class QLabel;
class QWidget;

namespace vesk::a11y {

// The widget shows a live reading (a label, or a painted read-out): a screen reader reads it as
// "name reading" ("CH1 Voltage 03.351 V"), the reading also as its text. A reading that changes
// many times a second would bury the listener: a new one reaches the name at most once per
// readingPaceMs (the latest, when the time is up), or at once when it is urgent (a new range, a
// new view), so that a reader with the focus on it speaks it at a pace one can follow. Its value
// is the number it shows (03.351 V: 3.351), and each new name goes out as a value change too,
// which is what the reader speaks.
constexpr int readingPaceMs = 1000;
enum class Pace { calm, urgent };
void markReading(QWidget* widget, const QString& name);
void setReading(QWidget* widget, const QString& reading, Pace pace = Pace::calm);
// The reading as the widget shows it now, and as its name gives it.
QString reading(const QWidget* widget);

// The label is a notice: a notification, which a screen reader speaks as it shows (announce()
// speaks it again with a new text while it stays).
void markNotice(QLabel* label);

// The panel is shown through the view (a QGraphicsProxyWidget): it is read as the view's child,
// the view by the name given.
void hostPanel(QGraphicsView* view, QWidget* panel, const QString& name);

// The screen is read as a panel of that name (its title): a screen reader says it as the focus
// enters the screen, before the control that takes the focus. A bare widget is a filler, which a
// reader passes over in silence.
void nameScreen(QWidget* screen, const QString& name);

// The widget is a picture (of a button, in a help text): read as a graphic, not as a control.
void markPicture(QWidget* widget);

// A painted row of parts (the piano's keys), each read as a button of its own.
struct PaintedPart {
    QString name;
    QString description;
};
struct PaintedParts {
    std::function<std::vector<PaintedPart>()> parts;
    std::function<QRect(int index)> rect; // in the widget's coordinates
    std::function<void(int index)> press;
    // The part the keys have chosen (none: -1); it holds the reader's focus while the widget has
    // the keyboard's.
    std::function<int()> chosen = [] { return -1; };
};
void paintParts(QWidget* widget, PaintedParts parts);
// The keys chose another part: a screen reader speaks it as the control with the focus.
void partChosen(QWidget* widget);

// The button does a second thing besides its click (what a long press does): a screen reader
// offers it as the button's second action, by that name.
void addSecondAction(QAbstractButton* button, const QString& name, std::function<void()> run);

// The button shows an on/off state that its screen sets (it does not toggle itself on a click):
// read as checkable, checked or not, and a change is sent as a state change. Qt 6.4 gives Orca
// such a button as a plain push button, whose state Orca does not speak: a screen that wants the
// state heard also puts it in the description and speaks a change with notify().
void setToggled(QAbstractButton* button, bool on);

// A control that sets a value (a slider, a painted slider): read with its value in the user's
// units (440 for 440 Hz, 85 for 85 %), the value text with the unit, and set by a screen reader
// through the same units. Orca speaks a slider's value as a bare number (Qt 6.4 gives it no value
// text), so the name carries the value text too ("Frequency slider 440 Hz"), and a new value of
// the focused control is spoken with its unit as what a key changed, at a reading's pace.
struct ValueInUnits {
    std::function<double()> value;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    std::function<QString()> text; // "440 Hz"
    std::function<void(double)> set;
};
void readInUnits(QWidget* control, ValueInUnits units);
// The painted control's value changed: tells a screen reader.
void valueChanged(QWidget* control);

// The combo box is read by its label (its accessible name), its current entry as its value: Qt on
// Linux would read the entry as its name and leave the label out.
void nameByLabel(QComboBox* combo);

// Tells a screen reader that the notice (markNotice) shows its text now.
void announce(QLabel* notice);

// Speaks the text wherever the reader's focus is (what a key changed, a state that changed on a
// button without the focus, the no-data banner): one of the window's two notifications, told in
// turn, heard not seen.
void notify(QWidget* from, const QString& text);
// The text last given to notify() in that widget's window, for tests.
QString lastNotified(const QWidget* from);

// Puts the focus on the first control (in Tab order) inside the container, or on the container
// itself when it has none: what a screen reader then speaks is a control, not a bare frame.
void focusFirstControl(QWidget* container);

} // namespace vesk::a11y
