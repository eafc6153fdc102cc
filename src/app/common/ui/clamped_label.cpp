#include "common/ui/clamped_label.h"

#include <QEvent>
#include <QTextLayout>

namespace vesk {

ClampedLabel::ClampedLabel(int lines, QWidget* parent)
    : QLabel(parent), lines_(std::max(1, lines)) {
    setTextFormat(Qt::PlainText);
    // The lines are broken here, not by the label, so that a word longer than a line (a long host
    // name) breaks too instead of running out of the label.
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().lineSpacing() * lines_ + 2);
}

void ClampedLabel::setFullText(const QString& text) {
    if (text == full_)
        return;
    full_ = text;
    fit();
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void ClampedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setFixedHeight(fontMetrics().lineSpacing() * lines_ + 2);
        fit();
    }
}

void ClampedLabel::fit() {
    const int width = contentsRect().width();
    QString flat = full_;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList shown;
    bool cut = false;
    if (width > 0 && !flat.isEmpty()) {
        QTextLayout layout(flat, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (shown.size() == lines_ - 1) {
                // The last line takes the rest, with an ellipsis when it does not fit.
                const QString rest = flat.mid(line.textStart());
                const QString fitted = fontMetrics().elidedText(rest, Qt::ElideRight, width);
                cut = fitted != rest;
                shown << fitted;
                break;
            }
            shown << flat.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    } else {
        shown << flat;
    }
    cut_ = cut;
    setText(shown.join(QLatin1Char('\n')));
    setToolTip(cut ? full_ : QString());
    setAccessibleName(full_);
}

} // namespace vesk
