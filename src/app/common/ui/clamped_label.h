#pragma once

#include <QLabel>

namespace vesk {

// Plain text wrapped into a fixed number of lines, always that high: a longer text ends in an
// ellipsis on the last line and is whole in the tooltip and for screen readers, so that what sits
// below the label never moves, whatever the text.
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClampedLabel(int lines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // The text had to be cut to fit.
    bool isCut() const { return cut_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    int lines_;
    QString full_;
    bool cut_ = false;
};

} // namespace vesk
