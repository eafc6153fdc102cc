#include "root/qt_presenter.h"

#include "root/notice_bar.h"
#include "root/velk_scope_app.h"

#include <QMessageBox>
#include <QProgressDialog>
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
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, root_->window());
    box->open();
    auto finished = qCoro(box.data(), &QDialog::finished);
    co_await finished;
    if (box)
        box->deleteLater();
}

QCoro::Task<bool> QtPresenter::confirm(const QString& title, const QString& text,
                                       const QString& confirmLabel, const QString& cancelLabel) {
    if (!root_)
        co_return false;
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, root_->window());
    auto* yes = box->addButton(confirmLabel, QMessageBox::AcceptRole);
    box->addButton(cancelLabel, QMessageBox::RejectRole);
    box->open();
    auto finished = qCoro(box.data(), &QDialog::finished);
    co_await finished;
    if (!box)
        co_return false;
    const bool confirmed = box->clickedButton() == yes;
    box->deleteLater();
    co_return confirmed;
}

void QtPresenter::showProgress(const QString& text) {
    if (!root_)
        return;
    if (!progress_) {
        progress_ = new QProgressDialog(root_->window());
        progress_->setCancelButton(nullptr);
        progress_->setRange(0, 0); // busy indicator: the flow has no measurable progress
        progress_->setMinimumDuration(0);
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setLabelText(text);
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
