#pragma once

#include "shell/presenter.h"

#include <QPointer>

namespace vesk {

class CardDialog;
class VelkScopeApp;

// The window's Presenter: notices go to the root's notice bar; messages, questions and progress
// are the program's card dialogs, modal to the window.
class QtPresenter final : public Presenter {
public:
    explicit QtPresenter(VelkScopeApp* root);
    ~QtPresenter() override;

    void showNotice(const QString& text) override;
    QCoro::Task<> showMessage(const QString& title, const QString& text) override;
    QCoro::Task<bool> confirm(const QString& title, const QString& text,
                              const QString& confirmLabel, const QString& cancelLabel,
                              ConfirmStyle style = ConfirmStyle::normal) override;
    QCoro::Task<std::optional<QString>> askText(const QString& title, const QString& text,
                                                const QString& initial, int maxChars,
                                                const QString& confirmLabel,
                                                const QString& cancelLabel) override;
    void showProgress(const QString& text) override;
    void closeProgress() override;

private:
    QPointer<VelkScopeApp> root_;
    QPointer<CardDialog> progress_;
};

} // namespace vesk
