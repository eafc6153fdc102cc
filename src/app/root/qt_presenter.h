#pragma once

#include "shell/presenter.h"

#include <QPointer>

class QProgressDialog;

namespace vesk {

class VelkScopeApp;

// The window's Presenter: notices go to the root's notice bar, dialogs are modal to the window.
class QtPresenter final : public Presenter {
public:
    explicit QtPresenter(VelkScopeApp* root);
    ~QtPresenter() override;

    void showNotice(const QString& text) override;
    QCoro::Task<> showMessage(const QString& title, const QString& text) override;
    QCoro::Task<bool> confirm(const QString& title, const QString& text,
                              const QString& confirmLabel, const QString& cancelLabel) override;
    void showProgress(const QString& text) override;
    void closeProgress() override;

private:
    QPointer<VelkScopeApp> root_;
    QPointer<QProgressDialog> progress_;
};

} // namespace vesk
