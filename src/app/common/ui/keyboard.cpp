#include "common/ui/keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>

namespace vesk::keyboard {

namespace {
const char* const arrowRowProperty = "veskArrowRow";
} // namespace

bool usesArrowKeys(const QWidget* widget) {
    if (!widget)
        return false;
    if (qobject_cast<const QAbstractSlider*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
        qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget) ||
        qobject_cast<const QTabBar*>(widget))
        return true;
    // Buttons of a group or a row move the focus along it.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->group() || button->autoExclusive() ||
               button->property(arrowRowProperty).toBool();
    return false;
}

bool pagesWithKeys(const QWidget* widget) {
    return qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

namespace {

class ArrowRow : public QObject {
public:
    ArrowRow(const std::vector<QAbstractButton*>& buttons, QObject* parent) : QObject(parent) {
        for (QAbstractButton* b : buttons) {
            buttons_.push_back(b);
            b->setProperty(arrowRowProperty, true);
            b->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        int direction = 0;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
            direction = -1;
        else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
            direction = 1;
        else
            return false;
        const auto at = std::find(buttons_.begin(), buttons_.end(), watched);
        if (at == buttons_.end())
            return false;
        const auto count = static_cast<int>(buttons_.size());
        int i = static_cast<int>(at - buttons_.begin());
        for (int step = 1; step < count; ++step) {
            i = (i + direction + count) % count;
            QAbstractButton* next = buttons_[static_cast<std::size_t>(i)];
            if (next && next->isVisible() && next->isEnabled() &&
                (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(direction < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                break;
            }
        }
        return true;
    }

private:
    std::vector<QPointer<QAbstractButton>> buttons_;
};

} // namespace

void arrowRow(const std::vector<QAbstractButton*>& buttons) {
    if (!buttons.empty())
        new ArrowRow(buttons, buttons.front());
}

QWidget* focusedControl() {
    QWidget* focus = QApplication::focusWidget();
    while (auto* view = qobject_cast<QGraphicsView*>(focus)) {
        auto* proxy = view->scene()
                          ? qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem())
                          : nullptr;
        QWidget* inner = proxy && proxy->widget() ? proxy->widget()->focusWidget() : nullptr;
        if (!inner)
            break;
        focus = inner;
    }
    return focus;
}

QColor focusRingOuter() {
    return {0xFF, 0xC1, 0x07}; // amber: bright on dark grounds and on the coloured fills
}

QColor focusRingInner() {
    return {0x10, 0x10, 0x10}; // a dark line inside it, for light grounds
}

namespace {

// Painted over the focused control, in its window, without taking any input.
class FocusRing : public QWidget {
public:
    static constexpr int margin = 4;

    explicit FocusRing(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    void follow(QWidget* target) {
        target_ = target;
        round_ = target && target->property("roundFocusRing").toBool();
        place();
    }
    void place() {
        if (!target_ || !target_->isVisible() || !parentWidget()) {
            hide();
            return;
        }
        const QPoint at = target_->mapTo(parentWidget(), QPoint(0, 0));
        setGeometry(QRect(at, target_->size()).adjusted(-margin, -margin, margin, margin));
        raise();
        show();
    }
    QWidget* target() const { return target_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const QRectF outer = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const QRectF inner = outer.adjusted(2.5, 2.5, -2.5, -2.5);
        const auto draw = [&](const QRectF& r, const QColor& c, double width) {
            p.setPen(QPen(c, width));
            if (round_)
                p.drawEllipse(r);
            else
                p.drawRoundedRect(r, 6, 6);
        };
        draw(outer, focusRingOuter(), 3);
        draw(inner, focusRingInner(), 1.5);
    }

private:
    QPointer<QWidget> target_;
    bool round_ = false;
};

class KeyboardSupport : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->objectName() == QLatin1String("focusRing"))
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::PopupFocusReason)
                break;
            // After a click, focus that moves on its own (the clicked button hid, a dialog closed)
            // shows no ring until a key is pressed: the ring marks where the keyboard is.
            const bool fromKeyboard = reason != Qt::MouseFocusReason && keyboardInUse_;
            if (fromKeyboard)
                scrollIntoView(widget);
            ring(widget)->follow(fromKeyboard ? widget : nullptr);
            keyboardFocus_ = fromKeyboard ? widget : nullptr;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            // The pointer is in use: no ring is left where the keyboard last was.
            keyboardInUse_ = false;
            keyboardFocus_ = nullptr;
            for (QWidget* w : {widget, focusedControl()})
                if (FocusRing* r = w ? existingRing(w) : nullptr)
                    r->follow(nullptr);
            break;
        case QEvent::FocusOut:
            if (FocusRing* r = existingRing(widget); r && r->target() == widget)
                r->follow(nullptr);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // The focused control moves with any of its parents, when they are laid out again.
            if (FocusRing* r = existingRing(widget);
                r && r->target() && (r->target() == widget || widget->isAncestorOf(r->target())))
                r->place();
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (auto* button = qobject_cast<QAbstractButton*>(focusedControl());
                button && isSpace(event)) {
                // Space presses the button the ring shows, whatever a screen binds Space to (run /
                // stop): the button's own key handling presses it. After the pointer no ring shows
                // which button has the focus: Space stays the screen's key and brings no ring, or
                // the next Space would press that button. Another of the screen's keys shows the
                // ring where the focus was left, on a button the keyboard never went to: Space
                // stays the screen's there too, until the focus moves by the keyboard.
                if (event->type() == QEvent::ShortcutOverride && ringShowsOn(button) &&
                    keyboardFocus_ == button)
                    event->accept();
                return false;
            }
            // A key bound to a command comes as a ShortcutOverride only: it counts as keyboard
            // use too, so that a dialog it opens shows its ring.
            if (!keyboardInUse_) {
                keyboardInUse_ = true;
                if (QWidget* focused = QApplication::focusWidget(); focused == widget)
                    ring(widget)->follow(widget); // the key shows where the focus is
            }
            if (event->type() == QEvent::ShortcutOverride && isArrow(event) && widget->hasFocus() &&
                usesArrowKeys(widget)) {
                // The focused control moves with the arrows: no screen's key takes them from it.
                event->accept();
                return true;
            }
            if (event->type() == QEvent::ShortcutOverride && isPageKey(event) &&
                widget->hasFocus() && pagesWithKeys(widget)) {
                // Nor the page keys from one that pages with them.
                event->accept();
                return true;
            }
            if (isEnter(event) && qobject_cast<QAbstractButton*>(widget) && widget->hasFocus()) {
                // A screen may bind Enter to its own action; on a focused button it presses it.
                event->accept();
                // Held down, it presses once.
                if (event->type() == QEvent::KeyPress && widget->isEnabled() &&
                    !static_cast<QKeyEvent*>(event)->isAutoRepeat())
                    static_cast<QAbstractButton*>(widget)->click();
                return event->type() == QEvent::KeyPress;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool keyboardInUse_ = true;
    // The control the focus last reached by the keyboard (Tab, a dialog opened by a key); none
    // after the pointer.
    QPointer<QWidget> keyboardFocus_;

    static bool isEnter(QEvent* event) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
               !(key->modifiers() & ~Qt::KeypadModifier);
    }
    static bool isSpace(QEvent* event) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier);
    }
    static bool isPageKey(QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    }
    static bool isArrow(QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
               key == Qt::Key_Down;
    }
    // Every scroll area around the control scrolls it into view, whichever way the focus came.
    static void scrollIntoView(QWidget* widget) {
        for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w);
                area && area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget, 8, 8);
    }
    static bool ringShowsOn(QWidget* widget) {
        const FocusRing* r = existingRing(widget);
        return r && r->target() == widget && r->isVisible();
    }
    static FocusRing* existingRing(QWidget* widget) {
        QWidget* window = widget->window();
        return window ? static_cast<FocusRing*>(window->findChild<QWidget*>(
                            QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly))
                      : nullptr;
    }
    static FocusRing* ring(QWidget* widget) {
        if (FocusRing* r = existingRing(widget))
            return r;
        return new FocusRing(widget->window());
    }
};

} // namespace

void install() {
    static QPointer<KeyboardSupport> installed;
    if (installed || !qApp)
        return;
    installed = new KeyboardSupport(qApp);
    qApp->installEventFilter(installed);
}

} // namespace vesk::keyboard
