// The accessible interfaces of controls: buttons with a second action or a state their screen
// keeps, controls read in the user's units, and combo boxes named by their label.

#include "common/ui/accessibility.h"

#include "common/ui/accessibility_parts.h"

#include "common/clock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QKeySequence>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>

namespace vesk::a11y {

namespace {

using detail::ShownText;

const char* const secondAction = "veskSecondAction";
const char* const toggled = "veskToggled";
const char* const inUnits = "veskInUnits";
const char* const byLabel = "veskNamedByLabel";

QHash<const QObject*, std::function<void()>>& secondActions() {
    static QHash<const QObject*, std::function<void()>> registry;
    return registry;
}

QHash<const QObject*, ValueInUnits>& unitsRegistry() {
    static QHash<const QObject*, ValueInUnits> registry;
    return registry;
}

// A button as Qt reads it, with what Qt's own cannot say: a second action, and an on/off state the
// screen keeps instead of the button.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::PushButton) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString name = widget()->accessibleName();
            if (name.isEmpty())
                name = button()->text().remove(QLatin1Char('&'));
            return name;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const QVariant on = widget()->property(toggled);
        if (on.isValid() || button()->isCheckable()) {
            s.checkable = true;
            s.checked = on.isValid() ? on.toBool() : button()->isChecked();
        }
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            names << pressAction();
            if (const QString second = secondName(); !second.isEmpty())
                names << second;
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (widget()->isEnabled() && action == pressAction())
            button()->click();
        else if (widget()->isEnabled() && !action.isEmpty() && action == secondName())
            secondActions().value(widget())();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        if (!action.isEmpty() && action == secondName())
            return {QKeySequence(Qt::SHIFT | Qt::Key_Return).toString(QKeySequence::NativeText),
                    QKeySequence(Qt::Key_Menu).toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QString secondName() const {
        return secondActions().contains(widget()) ? widget()->property(secondAction).toString()
                                                  : QString();
    }
};

// Orca speaks a slider by its name, its role and the bare number of its value: Qt 6.4 gives a
// reader no value text, so the unit reaches it only in the name, which carries the value text as a
// reading's does. A new value Orca speaks as the bare number again, and a name change from Qt 6.4
// it cannot read (the event carries the object in place of the name): the new value of the control
// with the focus is spoken with its unit as what a key changed, at a reading's pace, so that a held
// arrow is not told at every step and its last step is.
class ValueTeller : public QObject {
public:
    explicit ValueTeller(QWidget* control)
        : QObject(control), control_(control), timer_(Scheduler::current().createTimer()) {
        timer_->setSingleShot(true);
        connect(timer_.get(), &Timer::timeout, this, &ValueTeller::tell);
    }
    static ValueTeller* of(QWidget* control) {
        for (QObject* child : control->children())
            if (auto* teller = dynamic_cast<ValueTeller*>(child))
                return teller;
        return nullptr;
    }
    void changed() {
        const std::int64_t now = Scheduler::current().nowMs();
        if (!told_ || now - *told_ >= readingPaceMs)
            tell();
        else if (!timer_->isActive())
            timer_->start(static_cast<int>(readingPaceMs - (now - *told_)));
    }

private:
    void tell() {
        timer_->stop();
        const ValueInUnits units = unitsRegistry().value(control_);
        if (!control_->hasFocus() || !units.text)
            return;
        told_ = Scheduler::current().nowMs();
        notify(control_, QStringLiteral("%1: %2").arg(control_->accessibleName(), units.text()));
    }

    QWidget* control_;
    std::unique_ptr<Timer> timer_;
    std::optional<std::int64_t> told_;
};

// A control read with its value in the user's units.
class UnitsAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UnitsAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value && units().text)
            return units().text();
        if (t == QAccessible::Name && units().text)
            if (const QString value = units().text(); !value.isEmpty())
                return QAccessibleWidget::text(t) + QLatin1Char(' ') + value;
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return units().value ? units().value() : 0.0; }
    void setCurrentValue(const QVariant& value) override {
        if (units().set && widget()->isEnabled())
            units().set(std::clamp(value.toDouble(), units().minimum, units().maximum));
    }
    QVariant maximumValue() const override { return units().maximum; }
    QVariant minimumValue() const override { return units().minimum; }
    QVariant minimumStepSize() const override { return units().step; }

private:
    ValueInUnits units() const { return unitsRegistry().value(widget()); }
};

// A combo box named by its label, its entry as its value and its shown text (which Orca speaks
// as a combo box's value when no entry of its list is selected); its list is its child, as in
// Qt's own.
class LabelledComboAccessible : public QAccessibleWidget, public ShownText {
public:
    explicit LabelledComboAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return shownText();
        return QAccessibleWidget::text(t);
    }
    QString shownText() const override { return combo()->currentText(); }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

} // namespace

namespace detail {

// The number a reading shows ("03.351 V": 3.351), in the unit it shows; not a number when it
// shows none, or more than one.
double readingNumber(const QString& reading) {
    static const QRegularExpression number(QStringLiteral(R"((?<![\w.])-?\d+(?:\.\d+)?)"));
    QRegularExpressionMatchIterator found = number.globalMatch(reading);
    if (!found.hasNext())
        return std::numeric_limits<double>::quiet_NaN();
    const double value = found.next().captured().toDouble();
    return found.hasNext() ? std::numeric_limits<double>::quiet_NaN() : value;
}

QAccessibleInterface* controlInterface(QWidget* w) {
    if (w->property(inUnits).isValid())
        return new UnitsAccessible(w);
    if (w->property(byLabel).isValid() && qobject_cast<QComboBox*>(w))
        return new LabelledComboAccessible(w);
    if ((w->property(secondAction).isValid() || w->property(toggled).isValid()) &&
        qobject_cast<QAbstractButton*>(w))
        return new ButtonAccessible(w);
    return nullptr;
}

} // namespace detail

using detail::installFactory;
using detail::remake;

void addSecondAction(QAbstractButton* button, const QString& name, std::function<void()> run) {
    installFactory();
    if (!secondActions().contains(button))
        QObject::connect(button, &QObject::destroyed, [button] { secondActions().remove(button); });
    secondActions().insert(button, std::move(run));
    const bool made =
        button->property(secondAction).isValid() || button->property(toggled).isValid();
    button->setProperty(secondAction, name);
    if (!made)
        remake(button);
}

void setToggled(QAbstractButton* button, bool on) {
    const QVariant was = button->property(toggled);
    if (was.isValid() && was.toBool() == on)
        return;
    installFactory();
    button->setProperty(toggled, on);
    if (!was.isValid()) {
        if (!button->property(secondAction).isValid())
            remake(button);
        return;
    }
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(button, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void readInUnits(QWidget* control, ValueInUnits units) {
    installFactory();
    if (!unitsRegistry().contains(control))
        QObject::connect(control, &QObject::destroyed,
                         [control] { unitsRegistry().remove(control); });
    unitsRegistry().insert(control, std::move(units));
    control->setProperty(inUnits, true);
    remake(control);
    if (ValueTeller::of(control))
        return;
    auto* teller = new ValueTeller(control);
    if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        QObject::connect(slider, &QAbstractSlider::valueChanged, teller, &ValueTeller::changed);
}

void valueChanged(QWidget* control) {
    if (!QAccessible::isActive())
        return;
    const ValueInUnits units = unitsRegistry().value(control);
    QAccessibleValueChangeEvent event(control, units.value ? units.value() : QVariant());
    QAccessible::updateAccessibility(&event);
    if (ValueTeller* teller = ValueTeller::of(control))
        teller->changed();
}

void nameByLabel(QComboBox* combo) {
    installFactory();
    const bool known = combo->property(byLabel).isValid();
    combo->setProperty(byLabel, true);
    remake(combo);
    if (known)
        return;
    // An entry chosen with the arrows on the closed box: Orca passes over the change Qt tells
    // of a combo box (a name change and a selection in a list that shows nothing), so it is
    // spoken as what a key changed.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] {
        if (combo->hasFocus() && !combo->view()->isVisible())
            notify(combo,
                   QStringLiteral("%1: %2").arg(combo->accessibleName(), combo->currentText()));
    });
}

} // namespace vesk::a11y
