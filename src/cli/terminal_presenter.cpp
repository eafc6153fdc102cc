#include "terminal_presenter.h"

namespace vesk::cli {

void TerminalPresenter::showNotice(const QString& text) {
    said_ << text;
}

QCoro::Task<> TerminalPresenter::showMessage(const QString& title, const QString& text) {
    said_ << (title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    co_return;
}

QCoro::Task<bool> TerminalPresenter::confirm(const QString& title, const QString&, const QString&,
                                             const QString&, ConfirmStyle) {
    said_ << title;
    co_return false;
}

} // namespace vesk::cli
