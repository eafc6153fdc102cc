#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPainterPath>

namespace vesk {

class LongPress;

// A filled circle (30 pixels across by default) with a white icon or a white bold label in its
// middle. Reports a tap (clicked), a long press and a secondary (right-button) click.
class RoundButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int defaultDiameter = 30;
    static constexpr int longPressMs = 500; // as LongPress

    explicit RoundButton(QWidget* parent = nullptr);
    ~RoundButton() override;

    // Either an icon (a Material ligature name) or a label is shown; setting one clears the other.
    // Neither names the button for a screen reader: the owner sets an accessible name that says
    // what the button does.
    void setIconName(const QString& ligature);
    void setLabel(const QString& label);
    void setFill(const QColor& fill);
    void setDiameter(int diameter);
    // What the long press does, where it does something: offered on the keyboard and to a screen
    // reader too (see LongPress).
    void setLongPressName(const QString& name);

    QString iconName() const { return iconName_; }
    QString label() const { return label_; }
    QColor fill() const { return fill_; }
    // The disc the button paints, in its own coordinates: what of it hides what lies under it.
    QPainterPath face() const;

    QSize sizeHint() const override { return {diameter_, diameter_}; }

signals:
    void longPressed();
    void secondaryClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString iconName_;
    QString label_;
    QColor fill_{0xFF616161};
    int diameter_ = defaultDiameter;
    LongPress* hold_;
};

} // namespace vesk
