// Takes a picture of the main window at the end of a run: runs the data file
// PNA.DAT of the working folder from the menu, answers every question with
// はい, and at the finish notice grabs the screen into the PNG file given.
//   pna_gui_screenshot OUT.png
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/gui/main_window.h"
#include "app/gui/question_dialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pna_gui_screenshot OUT.png\n");
        return 64;
    }
    QString out = QString::fromLocal8Bit(argv[1]);
    pna::gui::MainWindow window;
    window.resize(1017, 760);
    window.show();
    bool saved = false;
    QTimer answerer;
    answerer.setInterval(300);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<pna::gui::QuestionDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (box->second_button->isVisible()) {
            box->first_button->click();
            return;
        }
        if (!saved) {
            // The screen where the window is, with the dialog over it.
            QRect r = window.frameGeometry();
            saved = QGuiApplication::primaryScreen()
                        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                        .save(out);
        }
        box->first_button->click();
    });
    answerer.start();
    QTimer::singleShot(500, &window, [&] { window.start_action->trigger(); });
    QObject::connect(&window, &pna::gui::MainWindow::runEnded, &app,
                     [&](int) { QCoreApplication::exit(saved ? 0 : 1); });
    return QApplication::exec();
}
