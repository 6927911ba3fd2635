// Takes the README's pictures of the main window: runs the data file given
// (default PNA.DAT of the working folder) from the menu, grabs the screen at
// the first question into QUESTION.png, answers every question with はい, and
// once the run has ended grabs the screen into END.png.
//   pna_gui_screenshot END.png QUESTION.png [DATA FILE]
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/gui/main_window.h"
#include "app/gui/question_dialog.h"
#include "app/gui/translation.h"
#include "io/qt/gui_application.h"
#include "io/qt/printer_sink.h"

int main(int argc, char** argv) {
    pna::qtgui::ensure_runtime_dir();
    QApplication app(argc, argv);
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: pna_gui_screenshot END.png QUESTION.png [DATA FILE]\n");
        return 64;
    }
    pna::gui::load_japanese_translation(app);
    const QString end_png = QString::fromLocal8Bit(argv[1]);
    const QString question_png = QString::fromLocal8Bit(argv[2]);
    pna::gui::MainWindow window;
    if (argc == 4) window.open_path(QString::fromLocal8Bit(argv[3]));
    window.resize(1017, 760);
    window.show();
    // The screen where the window is, with the dialog over it.
    auto grab = [&](const QString& file) {
        QRect r = window.frameGeometry();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
            .save(file);
    };
    bool question_saved = false;
    QTimer answerer;
    answerer.setInterval(300);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        pna::gui::QuestionDialog* box = window.open_question();
        if (!box || !box->isVisible() || box->answer()) return;
        if (box->second_button->isVisible() && !question_saved) question_saved = grab(question_png);
        box->first_button->click();
    });
    answerer.start();
    QTimer::singleShot(500, &window, [&] { window.start_action->trigger(); });
    // The last lines (where the report went) are painted before the picture.
    QObject::connect(&window, &pna::gui::MainWindow::runEnded, &app, [&](int) {
        QTimer::singleShot(
            500, &app, [&] { QCoreApplication::exit(question_saved && grab(end_png) ? 0 : 1); });
    });
    return QApplication::exec();
}
