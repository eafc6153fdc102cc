#include "main_window.h"

namespace vesk::host {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Vesk Scope"));
    setMinimumSize(minimumSize);
    resize(initialSize);
}

} // namespace vesk::host
