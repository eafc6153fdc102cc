#pragma once

#include "qt_printers.h"

#include "shell/presenter.h"

#include <QStringList>

#include <deque>

namespace vesk::test {

// Records what a state asked of the user; confirmations answer from a script (default: yes).
class FakePresenter final : public Presenter {
public:
    struct Dialog {
        QString title;
        QString text;
        ConfirmStyle style = ConfirmStyle::normal; // of a confirmation
    };

    void showNotice(const QString& text) override { notices.append(text); }
    QCoro::Task<> showMessage(const QString& title, const QString& text) override {
        messages.push_back({title, text});
        co_return;
    }
    QCoro::Task<bool> confirm(const QString& title, const QString& text, const QString&,
                              const QString&, ConfirmStyle style = ConfirmStyle::normal) override {
        confirmations.push_back({title, text, style});
        bool answer = true;
        if (!confirmAnswers.empty()) {
            answer = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> askText(const QString& title, const QString& text,
                                                const QString& initial, int maxChars,
                                                const QString&, const QString&) override {
        questions.push_back({title, text, initial, maxChars});
        std::optional<QString> answer;
        if (!textAnswers.empty()) {
            answer = textAnswers.front();
            textAnswers.pop_front();
        }
        co_return answer;
    }
    void showProgress(const QString& text) override {
        progressTexts.append(text);
        progressVisible = true;
    }
    void closeProgress() override { progressVisible = false; }

    QStringList notices;
    std::vector<Dialog> messages;
    std::vector<Dialog> confirmations;
    std::deque<bool> confirmAnswers;
    struct Question {
        QString title, text, initial;
        int maxChars = 0;
    };
    std::vector<Question> questions;
    // Answers to askText, in order; none (cancelled) once they run out.
    std::deque<std::optional<QString>> textAnswers;
    QStringList progressTexts;
    bool progressVisible = false;
};

} // namespace vesk::test
