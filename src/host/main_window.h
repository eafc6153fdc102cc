#pragma once

#include <QMainWindow>

namespace vesk::host {

// The program's only window. Closing it ends the program.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize initialSize{1280, 800};
    static constexpr QSize minimumSize{960, 600};

    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace vesk::host
