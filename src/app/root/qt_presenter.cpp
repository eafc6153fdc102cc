#include "root/qt_presenter.h"

#include "root/card_dialog.h"
#include "root/notice_bar.h"
#include "root/velk_scope_app.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <QCoro/QCoroSignal>

namespace vesk {

QtPresenter::QtPresenter(VelkScopeApp* root) : root_(root) {}

QtPresenter::~QtPresenter() {
    if (progress_)
        progress_->deleteLater();
}

void QtPresenter::showNotice(const QString& text) {
    if (root_)
        root_->notices().showNotice(text);
}

QCoro::Task<> QtPresenter::showMessage(const QString& title, const QString& text) {
    if (!root_)
        co_return;
    QPointer<CardDialog> box = new CardDialog(title, text, root_->window());
    box->addButton(QCoreApplication::translate("QtPresenter", "OK"), CardDialog::Button::accent,
                   QDialog::Accepted)
        ->setDefault(true);
    box->open();
    auto finished = qCoro(box.data(), &QDialog::finished);
    co_await finished;
    if (box)
        box->deleteLater();
}

QCoro::Task<bool> QtPresenter::confirm(const QString& title, const QString& text,
                                       const QString& confirmLabel, const QString& cancelLabel,
                                       ConfirmStyle style) {
    if (!root_)
        co_return false;
    const bool destructive = style == ConfirmStyle::destructive;
    QPointer<CardDialog> box = new CardDialog(title, text, root_->window());
    auto* no = box->addButton(cancelLabel, CardDialog::Button::quiet, QDialog::Rejected);
    auto* yes = box->addButton(
        confirmLabel, destructive ? CardDialog::Button::destructive : CardDialog::Button::accent,
        QDialog::Accepted);
    // Enter confirms, unless confirming destroys something: then it cancels.
    (destructive ? no : yes)->setDefault(true);
    box->open();
    auto finished = qCoro(box.data(), &QDialog::finished);
    co_await finished;
    if (!box)
        co_return false;
    const bool confirmed = box->result() == QDialog::Accepted;
    box->deleteLater();
    co_return confirmed;
}

QCoro::Task<std::optional<QString>> QtPresenter::askText(const QString& title, const QString& text,
                                                         const QString& initial, int maxChars,
                                                         const QString& confirmLabel,
                                                         const QString& cancelLabel) {
    if (!root_)
        co_return std::nullopt;
    QPointer<CardDialog> box = new CardDialog(title, text, root_->window());
    QLineEdit* field = box->addField(initial, maxChars);
    box->addButton(cancelLabel, CardDialog::Button::quiet, QDialog::Rejected);
    // Enter in the field takes what was typed.
    box->addButton(confirmLabel, CardDialog::Button::accent, QDialog::Accepted)->setDefault(true);
    box->open();
    // Typing goes on after what is there, rather than over it.
    field->setFocus();
    field->deselect();
    field->end(false);
    auto finished = qCoro(box.data(), &QDialog::finished);
    co_await finished;
    if (!box)
        co_return std::nullopt;
    std::optional<QString> typed;
    if (box->result() == QDialog::Accepted)
        typed = field->text();
    box->deleteLater();
    co_return typed;
}

void QtPresenter::showProgress(const QString& text) {
    if (!root_)
        return;
    if (!progress_) {
        // The flow behind it goes on whatever the user presses: only closeProgress() removes it.
        progress_ = new CardDialog(QString(), text, root_->window());
        progress_->showBusy();
        progress_->setDismissible(false);
        progress_->setWindowModality(Qt::WindowModal);
    }
    progress_->setText(text);
    progress_->show();
}

void QtPresenter::closeProgress() {
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
}

} // namespace vesk
