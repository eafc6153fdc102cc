#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vesk {

// The presenter's dialogs in the program's own look: a rounded card in the background colour over
// the window, a bold title, the text, and the buttons at the bottom right (a quiet text button, or
// one filled with the accent colour, or red for an action that destroys something). Modal to the
// window. A dialog that is not dismissible (progress) ignores Esc and requests to close it.
class CardDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int cardWidth = 420;

    enum class Button { quiet, accent, destructive };

    // An empty title leaves the title line out.
    CardDialog(const QString& title, const QString& text, QWidget* parent);

    // A button that closes the dialog with that result (QDialog::Accepted or Rejected).
    QPushButton* addButton(const QString& text, Button look, int result);
    void setText(const QString& text);
    // A line to type in under the text, holding `initial`, at most maxChars long, named for the
    // screen reader by the dialog's title; it has the focus when the dialog opens.
    QLineEdit* addField(const QString& initial, int maxChars);
    // A spinning progress circle before the text.
    void showBusy();
    void setDismissible(bool dismissible) { dismissible_ = dismissible; }

public slots:
    void reject() override;

private:
    QVBoxLayout* column_;
    QHBoxLayout* textRow_;
    QLabel* body_;
    QHBoxLayout* buttons_ = nullptr;
    bool dismissible_ = true;
};

} // namespace vesk
