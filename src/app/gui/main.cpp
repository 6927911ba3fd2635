// pna-gui: the desktop window of the calculation.
//   pna-gui [--help | --version] [FILE]
// It opens with FILE as the data file (as a file manager's "open with" gives
// it), or "PNA.DAT" of the working folder; the run starts from the menu and
// ends the program (status 0 normal end, 1 error, 2 stopped by いいえ).
#include <QApplication>
#include <iostream>

#include "app/common/options.h"
#include "app/gui/main_window.h"
#include "app/gui/translation.h"
#include "io/qt/gui_application.h"
#include "io/qt/printer_sink.h"

int main(int argc, char** argv) {
    // The help and the version are told on the terminal, without a window.
    const pna::app::Parsed args = pna::app::parse_arguments(pna::app::Program::Gui, argc, argv);
    if (args.info == pna::app::Opt::Help) {
        std::cout << pna::app::help_text(pna::app::Program::Gui);
        return 0;
    }
    if (args.info == pna::app::Opt::Version) {
        std::cout << pna::app::version_line(pna::app::Program::Gui);
        return 0;
    }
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
