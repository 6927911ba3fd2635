// pna-gui: the desktop window of the calculation. It opens with "PNA.DAT" of
// the working folder as the data file; the run starts from the menu and ends
// the program (status 0 normal end, 1 error, 2 stopped by いいえ).
#include <QApplication>

#include "app/gui/mesoutfrm.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pna-gui"));
    pna::gui::Mesoutfrm window;
    QObject::connect(&window, &pna::gui::Mesoutfrm::runEnded, &app,
                     [](int status) { QCoreApplication::exit(status); });
    window.showMaximized();
    return QApplication::exec();
}
