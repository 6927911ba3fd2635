// pna-gui: the desktop window of the calculation.
//   pna-gui [FILE]
// It opens with FILE as the data file (as a file manager's "open with" gives
// it), or "PNA.DAT" of the working folder; the run starts from the menu and
// ends the program (status 0 normal end, 1 error, 2 stopped by いいえ).
#include <QApplication>

#include "app/gui/main_window.h"
#include "app/gui/translation.h"
#include "io/qt/gui_application.h"
#include "io/qt/printer_sink.h"

int main(int argc, char** argv) {
    pna::qtgui::ensure_runtime_dir();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pna-gui"));
    pna::gui::load_japanese_translation(app);
    pna::gui::MainWindow window;
    const QString data = pna::gui::data_file_argument(QApplication::arguments());
    if (!data.isEmpty()) window.open_path(data);
    QObject::connect(&window, &pna::gui::MainWindow::runEnded, &app,
                     [](int status) { QCoreApplication::exit(status); });
    window.showMaximized();
    return QApplication::exec();
}
