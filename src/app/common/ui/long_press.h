#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAbstractButton;

namespace vesk {

class Timer;

// Adds a long press to a button: holding it down for longPressMs emits longPressed(), and the
// release that follows is then not also a click. Once the long press has a name (what it does:
// "Edit slot"), the keyboard has it too, as Shift+Enter, Shift+F10 or the Menu key while the button
// has the focus, and a screen reader as the button's second action of that name.
class LongPress : public QObject {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    explicit LongPress(QAbstractButton* button, const QString& name = {});
    ~LongPress() override;

    void setName(const QString& name);
    QString name() const { return name_; }
    // Whether the key event asks for a focused button's long press.
    static bool isLongPressKey(const QEvent* event);
    // The key that tooltips name for a long press ("Shift+Enter"), in the program's language.
    static QString keyName();

signals:
    void longPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* button_;
    std::unique_ptr<Timer> timer_;
    QString name_;
    bool fired_ = false;
};

} // namespace vesk
