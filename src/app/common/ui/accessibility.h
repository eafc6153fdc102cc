#pragma once

// What Qt's own accessibility interfaces do not give a screen reader for this program's widgets:
// live readings read as text and value, panels drawn through a scaling graphics view (whose
// widgets Qt does not list as the view's children), painted rows of keys, and announcements of a
// text that changed.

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
// `name`, with the reading as its text and value (set with setReading, which also tells the
// reader that it changed).
void markReading(QWidget* widget, const QString& name);
void setReading(QWidget* widget, const QString& reading);

// The label is a notice: read as an alert, which a screen reader speaks when it shows.
void markAlert(QLabel* label);

// The panel is shown through the view (a QGraphicsProxyWidget): it is read as the view's child,
// the view by the name given.
void hostPanel(QGraphicsView* view, QWidget* panel, const QString& name);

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
};
void paintParts(QWidget* widget, PaintedParts parts);

// The button does a second thing besides its click (what a long press does): a screen reader
// offers it as the button's second action, by that name.
void addSecondAction(QAbstractButton* button, const QString& name, std::function<void()> run);

// The button shows an on/off state that its screen sets (it does not toggle itself on a click):
// read as a toggle button, pressed or not; a change is announced.
void setToggled(QAbstractButton* button, bool on);

// A control that sets a value (a slider, a painted slider): read with its value in the user's
// units (440 for 440 Hz, 85 for 85 %), the value text with the unit, and set by a screen reader
// through the same units.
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

// Tells a screen reader that the widget's text changed and should be read out now (a notice, the
// no-data banner).
void announce(QWidget* widget);

} // namespace vesk::a11y
