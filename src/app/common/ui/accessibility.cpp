#include "common/ui/accessibility.h"

#include "common/ui/accessibility_parts.h"

#include "common/clock.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace vesk::a11y {

namespace {

const char* const hostedPanel = "veskHostedPanel";
const char* const hostView = "veskHostView";
const char* const picture = "veskPicture";
const char* const namedScreen = "veskNamedScreen";
const char* const notice = "veskNotice";
const char* const announcerName = "veskAnnouncer";
const char* const lastAnnouncer = "veskLastAnnouncer";

QHash<const QWidget*, PaintedParts>& paintedRegistry() {
    static QHash<const QWidget*, PaintedParts> registry;
    return registry;
}

// What a reading widget shows and what its name last told: the name moves on at a pace.
class ReadingPace : public QObject {
public:
    ReadingPace(QWidget* widget, QString caption)
        : QObject(widget), widget_(widget), caption_(std::move(caption)),
          timer_(Scheduler::current().createTimer()) {
        timer_->setSingleShot(true);
        connect(timer_.get(), &Timer::timeout, this, &ReadingPace::publish);
        publish();
    }
    static ReadingPace* of(const QWidget* widget) {
        if (!widget)
            return nullptr;
        for (QObject* child : widget->children())
            if (auto* pace = dynamic_cast<ReadingPace*>(child))
                return pace;
        return nullptr;
    }
    const QString& reading() const { return reading_; }
    // The reading that the name tells.
    const QString& told() const { return told_; }
    void set(const QString& reading, Pace pace) {
        // An urgent reading that the name already tells is not told again: the reader would
        // speak the same words twice.
        if (reading == reading_ && (pace == Pace::calm || !timer_->isActive()))
            return;
        reading_ = reading;
        const std::int64_t now = Scheduler::current().nowMs();
        if (pace == Pace::urgent || !published_ || now - *published_ >= readingPaceMs)
            publish();
        else if (!timer_->isActive())
            timer_->start(static_cast<int>(readingPaceMs - (now - *published_)));
    }

private:
    void publish() {
        timer_->stop();
        published_ = Scheduler::current().nowMs();
        // A named label no longer sends a name change of its own for every new text: the name
        // changes here only.
        const QString name = reading_.isEmpty() ? caption_ : caption_ + QLatin1Char(' ') + reading_;
        if (name == widget_->accessibleName())
            return;
        told_ = reading_;
        widget_->setAccessibleName(name);
        // Orca drops a label's name changes (a desktop's labels send too many), the focused one's
        // too; of the object with the focus it speaks a value change, and reads it by its name.
        QAccessibleValueChangeEvent event(widget_, detail::readingNumber(told_));
        QAccessible::updateAccessibility(&event);
    }

    QWidget* widget_;
    QString caption_;
    QString reading_;
    QString told_;
    std::optional<std::int64_t> published_;
    std::unique_ptr<Timer> timer_;
};

// A live reading: named by what it measures and its reading; the reading is its text, and its
// number the value (read-only), whose changes a screen reader hears.
class ReadingAccessible : public QAccessibleWidget,
                          public detail::ShownText,
                          public QAccessibleValueInterface {
public:
    explicit ReadingAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? shownText() : QAccessibleWidget::text(t);
    }
    QString shownText() const override { return vesk::a11y::reading(widget()); }

    // The value is the one the name tells, so that a change is told once, by both.
    QVariant currentValue() const override {
        const ReadingPace* pace = ReadingPace::of(widget());
        return detail::readingNumber(pace ? pace->told() : QString());
    }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }
};

// A notice, or the window's announcer: a notification named by its text (a label's, or the
// widget's accessible name).
class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            if (auto* label = qobject_cast<QLabel*>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }
};

// A view that shows one panel through a proxy: the panel is its only child.
class HostViewAccessible : public QAccessibleWidget {
public:
    explicit HostViewAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Grouping) {}
    int childCount() const override { return panel() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && panel() ? QAccessible::queryAccessibleInterface(panel()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == panel() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return child(0); }
    // The view holds the window's focus for the panel: the reader is sent to the panel's control.
    QAccessibleInterface* focusChild() const override {
        QWidget* focused = panel() ? panel()->focusWidget() : nullptr;
        return focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    }

private:
    QWidget* panel() const {
        return qobject_cast<QWidget*>(widget()->property(hostedPanel).value<QObject*>());
    }
};

// The panel inside such a view: the view is its parent.
class HostedPanelAccessible : public QAccessibleWidget {
public:
    explicit HostedPanelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Pane) {}
    QAccessibleInterface* parent() const override {
        if (QObject* view = widget()->property(hostView).value<QObject*>())
            return QAccessible::queryAccessibleInterface(view);
        return QAccessibleWidget::parent();
    }
    // The panel counts as shown in its scene whatever the view does: it shows with its view.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        auto* view = qobject_cast<QWidget*>(widget()->property(hostView).value<QObject*>());
        if (view && !view->isVisible())
            s.invisible = true;
        return s;
    }
};

// The application, whose children are the program's windows. A panel drawn through a graphics
// view is a window to Qt too (a hidden one that the view paints): Qt's own interface lists it
// beside the real windows, so a screen reader met the panel twice, once as a frame of its own. It
// is read as the view's child only.
class ApplicationAccessible : public QAccessibleObject {
public:
    ApplicationAccessible() : QAccessibleObject(qApp) {}

    QWindow* window() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }
    int childCount() const override { return static_cast<int>(windows().size()); }
    QAccessibleInterface* child(int index) const override {
        const QObjectList all = windows();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index])
                                                : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(windows().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* focusChild() const override {
        QWindow* focused = QGuiApplication::focusWindow();
        return focused ? focused->accessibleRoot() : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return QGuiApplication::applicationName();
        if (t == QAccessible::Description)
            return QGuiApplication::applicationFilePath();
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }

private:
    // As Qt lists them (no menus, no desktop), less the panels that views draw.
    static QObjectList windows() {
        QObjectList out;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->type() == Qt::Popup || w->type() == Qt::Desktop)
                continue;
            QAccessibleInterface* root = w->accessibleRoot();
            QObject* object = root ? root->object() : nullptr;
            if (!object)
                continue;
            if (auto* widget = qobject_cast<QWidget*>(object);
                widget && widget->graphicsProxyWidget())
                continue;
            out << object;
        }
        return out;
    }
};

// Shows a view's panel only while the view shows. A proxy keeps its widget shown whatever the view
// does, and every control of a panel whose view was hidden (the multimeter's under the chart, the
// device list under the oscilloscope) was read as showing.
class PanelShownWithView : public QObject {
public:
    PanelShownWithView(QGraphicsView* view, QWidget* panel) : QObject(view), panel_(panel) {
        view->installEventFilter(this);
        if (!view->isVisible())
            panel->hide(); // so that the proxy it is given to does not show it
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        if (QGraphicsProxyWidget* proxy = panel_ ? panel_->graphicsProxyWidget() : nullptr)
            proxy->setVisible(event->type() == QEvent::Show);
        return false;
    }

private:
    QPointer<QWidget> panel_;
};

// One painted part of a widget: a button without an object of its own.
class PaintedPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedPartAccessible(QWidget* owner, int index) : owner_(owner), index_(index) {}

    bool isValid() const override { return owner_ && index_ < static_cast<int>(parts().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(owner_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return parts()[index_].name;
        if (t == QAccessible::Description)
            return parts()[index_].description;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = registered().rect(index_);
        return QRect(owner_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!owner_ || !owner_->isVisible())
            s.invisible = true;
        if (owner_ && !owner_->isEnabled())
            s.disabled = true;
        if (isValid() && owner_->focusPolicy() != Qt::NoFocus) {
            s.focusable = true;
            s.focused = owner_->hasFocus() && registered().chosen() == index_;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && isValid() && owner_->isEnabled())
            registered().press(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const PaintedParts& registered() const { return paintedRegistry()[owner_.data()]; }
    std::vector<PaintedPart> parts() const {
        return owner_ && paintedRegistry().contains(owner_.data()) ? registered().parts()
                                                                   : std::vector<PaintedPart>{};
    }

    QPointer<QWidget> owner_;
    int index_;
};

// As the row takes the focus, a screen reader is sent on to its chosen part: it speaks the part
// ("C4 push button"), not only the row. After Qt's own focus event, which names the row.
class ChosenOnFocus : public QObject {
public:
    explicit ChosenOnFocus(QWidget* row) : QObject(row), row_(row) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == row_ && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { partChosen(row_); });
        return false;
    }

private:
    QWidget* row_;
};

// The widget that paints the parts: each part is a child.
class PaintedRowAccessible : public QAccessibleWidget {
public:
    explicit PaintedRowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Grouping) {}
    ~PaintedRowAccessible() override {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override {
        return static_cast<int>(paintedRegistry().value(widget()).parts().size());
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (static_cast<int>(ids_.size()) <= index) {
            auto* part = new PaintedPartAccessible(widget(), static_cast<int>(ids_.size()));
            ids_.push_back(QAccessible::registerAccessibleInterface(part));
        }
        return QAccessible::accessibleInterface(ids_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (QAccessible::accessibleInterface(ids_[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        if (!widget()->hasFocus())
            return nullptr;
        return child(paintedRegistry().value(widget()).chosen());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const PaintedParts& parts = paintedRegistry()[widget()];
        // Later parts are painted over earlier ones.
        for (int i = childCount() - 1; i >= 0; --i)
            if (parts.rect(i).contains(local))
                return child(i);
        return nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (object == qApp)
        return new ApplicationAccessible;
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (ReadingPace::of(w))
        return new ReadingAccessible(w);
    if (w->property(hostedPanel).isValid())
        return new HostViewAccessible(w);
    if (w->property(hostView).isValid())
        return new HostedPanelAccessible(w);
    if (w->property(notice).isValid())
        return new NotificationAccessible(w);
    if (w->property(picture).isValid())
        return new QAccessibleWidget(w, QAccessible::Graphic);
    if (w->property(namedScreen).isValid())
        return new QAccessibleWidget(w, QAccessible::Pane);
    if (paintedRegistry().contains(w))
        return new PaintedRowAccessible(w);
    // A stack of pages is layout: Qt reads it as a layered pane, which Orca names by its role as
    // the focus enters a page ("layered pane"); an unnamed filler it passes over.
    if (qobject_cast<QStackedWidget*>(w) && w->accessibleName().isEmpty())
        return new QAccessibleWidget(w, QAccessible::Client);
    return detail::controlInterface(w);
}

void send(QWidget* widget, QAccessible::Event type) {
    QAccessibleEvent event(widget, type);
    QAccessible::updateAccessibility(&event);
}

// The first control Tab reaches inside the container, if any.
QWidget* firstControlIn(QWidget* container) {
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain())
        if (container->isAncestorOf(w) && w->isVisibleTo(container) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

} // namespace

namespace detail {

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        // A screen reader may have asked for the application before: it gets ours from now on.
        if (QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
            app && !dynamic_cast<ApplicationAccessible*>(app)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
            QAccessible::queryAccessibleInterface(qApp);
        }
        return true;
    }();
    (void)installed;
}

// Qt may have made the widget's interface already (a name set while it was being built): that one
// is dropped so that the next query makes ours.
void remake(QWidget* widget) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace detail

using detail::installFactory;
using detail::remake;

void markReading(QWidget* widget, const QString& name) {
    installFactory();
    if (ReadingPace* old = ReadingPace::of(widget))
        delete old;
    new ReadingPace(widget, name);
    remake(widget);
}

void setReading(QWidget* widget, const QString& reading, Pace pace) {
    if (ReadingPace* readingPace = ReadingPace::of(widget))
        readingPace->set(reading, pace);
}

QString reading(const QWidget* widget) {
    const ReadingPace* readingPace = ReadingPace::of(widget);
    return readingPace ? readingPace->reading() : QString();
}

void markNotice(QLabel* label) {
    installFactory();
    label->setProperty(notice, true);
    remake(label);
}

void hostPanel(QGraphicsView* view, QWidget* panel, const QString& name) {
    installFactory();
    view->setAccessibleName(name);
    view->setProperty(hostedPanel, QVariant::fromValue<QObject*>(panel));
    panel->setProperty(hostView, QVariant::fromValue<QObject*>(view));
    new PanelShownWithView(view, panel);
    remake(view);
    remake(panel);
}

void nameScreen(QWidget* screen, const QString& name) {
    installFactory();
    screen->setProperty(namedScreen, true);
    screen->setAccessibleName(name);
    remake(screen);
}

void markPicture(QWidget* widget) {
    installFactory();
    widget->setProperty(picture, true);
    remake(widget);
}

void paintParts(QWidget* widget, PaintedParts parts) {
    installFactory();
    const bool known = paintedRegistry().contains(widget);
    paintedRegistry().insert(widget, std::move(parts));
    remake(widget);
    if (known)
        return;
    QObject::connect(widget, &QObject::destroyed, [widget] { paintedRegistry().remove(widget); });
    widget->installEventFilter(new ChosenOnFocus(widget));
}

void partChosen(QWidget* widget) {
    if (!paintedRegistry().contains(widget) || !widget->hasFocus())
        return;
    const int chosen = paintedRegistry()[widget].chosen();
    if (chosen < 0)
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(chosen);
    QAccessible::updateAccessibility(&event);
}

void announce(QLabel* label) {
    // What a widget sends as it shows: a screen reader speaks a notification that shows.
    send(label, QAccessible::ObjectShow);
}

void notify(QWidget* from, const QString& text) {
    QWidget* window = from->window();
    // Two announcers, told in turn: a reader reads an announcer's name when it comes to its
    // event, and one that comes late to the first of two quick texts ("single shot", then
    // "paused") still reads the first, not the second twice.
    QList<QWidget*> announcers =
        window->findChildren<QWidget*>(QLatin1String(announcerName), Qt::FindDirectChildrenOnly);
    while (announcers.size() < 2) {
        installFactory();
        auto* announcer = new QWidget(window);
        announcer->setObjectName(QLatin1String(announcerName));
        announcer->setFixedSize(0, 0);
        announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
        announcer->setFocusPolicy(Qt::NoFocus);
        announcer->setProperty(notice, true);
        announcer->show();
        announcers << announcer;
    }
    const int next = 1 - window->property(lastAnnouncer).toInt();
    window->setProperty(lastAnnouncer, next);
    announcers[next]->setAccessibleName(text);
    send(announcers[next], QAccessible::ObjectShow);
}

QString lastNotified(const QWidget* from) {
    const QList<QWidget*> announcers = from->window()->findChildren<QWidget*>(
        QLatin1String(announcerName), Qt::FindDirectChildrenOnly);
    const int last = from->window()->property(lastAnnouncer).toInt();
    return last < announcers.size() ? announcers[last]->accessibleName() : QString();
}

void focusFirstControl(QWidget* container) {
    QWidget* w = firstControlIn(container);
    if (!w) {
        container->setFocus(Qt::OtherFocusReason);
        return;
    }
    w->setFocus(Qt::TabFocusReason);
    // A panel shown through a view has its own chain of controls. The view's scene takes the
    // focus once the view shows: the panel's control gets it after that.
    if (auto* panel = qobject_cast<QWidget*>(w->property(hostedPanel).value<QObject*>()))
        QTimer::singleShot(0, panel, [panel, view = QPointer<QWidget>(w)] {
            if (!view || !view->isVisible())
                return;
            view->setFocus(Qt::TabFocusReason);
            if (QWidget* c = firstControlIn(panel)) {
                c->setFocus(Qt::TabFocusReason);
                // The view tells of its own focus after the control's: the reader is told last
                // of the control.
                if (c->hasFocus())
                    send(c, QAccessible::Focus);
            }
        });
}

} // namespace vesk::a11y
