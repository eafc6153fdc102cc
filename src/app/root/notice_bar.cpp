#include "root/notice_bar.h"

#include "common/clock.h"
#include "common/ui/accessibility.h"

#include <algorithm>

namespace vesk {

NoticeBar::NoticeBar(QWidget* parent)
    : QLabel(parent), hideTimer_(Scheduler::current().createTimer()) {
    setObjectName(QStringLiteral("noticeBar"));
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::markNotice(this);
    setStyleSheet(QStringLiteral("QLabel#noticeBar { background: #323232; color: #FFFFFF;"
                                 " border-radius: 4px; padding: 12px 16px; font-size: 14px; }"));
    hideTimer_->setSingleShot(true);
    connect(hideTimer_.get(), &Timer::timeout, this, &QWidget::hide);
    hide();
}

NoticeBar::~NoticeBar() = default;

void NoticeBar::showNotice(const QString& text) {
    const bool replaces = isVisible();
    setText(text);
    reposition();
    show(); // a notification that shows is read out at once, wherever the reader's focus is
    raise();
    if (replaces)
        a11y::announce(this);
    hideTimer_->start(displayMs);
}

void NoticeBar::reposition() {
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int width = std::min(area.width() - 32, 640);
    setFixedWidth(std::max(width, 100));
    adjustSize();
    move(area.center().x() - this->width() / 2, area.bottom() - height() - 16);
}

} // namespace vesk
