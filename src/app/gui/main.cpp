// pna-gui: the desktop window of the calculation. It opens with "PNA.DAT" of
// the working folder as the data file; the run starts from the menu and ends
// the program (status 0 normal end, 1 error, 2 stopped by いいえ).
#include <QApplication>

#include "app/gui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pna-gui"));
    pna::gui::MainWindow window;
    QObject::connect(&window, &pna::gui::MainWindow::runEnded, &app,
                     [](int status) { QCoreApplication::exit(status); });
    window.showMaximized();
    return QApplication::exec();
}
