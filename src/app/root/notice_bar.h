#pragma once

#include <QLabel>

#include <memory>

namespace vesk {

class Timer;

// The short notice at the bottom of the window. It shows for a fixed time; a newer notice replaces
// the one on screen and starts the time again.
class NoticeBar : public QLabel {
    Q_OBJECT
public:
    static constexpr int displayMs = 4000;

    explicit NoticeBar(QWidget* parent);
    ~NoticeBar() override;

    void showNotice(const QString& text);
    // Keeps the notice centred at the bottom of the parent.
    void reposition();

private:
    std::unique_ptr<Timer> hideTimer_;
};

} // namespace vesk
