// Takes the guides' pictures of the workspace: runs the data file given in a
// copy made in a temporary folder, opens the results with 結果を表示, and
// saves the views as PNG files into FOLDER: workspace-results.png (the map
// and the node table, a node selected), workspace-check.png (coloured by the
// pressure check, the 不可と注意 list), workspace-profile.png (the profile to
// the least favourable node), workspace-report.png, workspace-data.png
// (the 管網 sheet with an edited diameter and the findings) and
// workspace-compare.png (the run again, the changed pipe selected).
//   pna_workspace_pictures FOLDER DATAFILE
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "app/gui/main_window.h"
#include "app/gui/question_dialog.h"
#include "app/gui/translation.h"
#include "app/gui/workspace/data_view.h"
#include "app/gui/workspace/results_view.h"
#include "io/qt/gui_application.h"

int main(int argc, char** argv) {
    using namespace pna::gui;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    pna::qtgui::ensure_runtime_dir();
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pna_workspace_pictures FOLDER DATAFILE\n");
        return 64;
    }
    load_japanese_translation(app);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    char temp[] = "/tmp/pna-pictures-XXXXXX";
    if (!mkdtemp(temp)) return 1;
    const std::filesystem::path folder(temp);
    const std::filesystem::path data = folder / "PNA.DAT";
    std::filesystem::copy_file(argv[2], data);

    MainWindow w(nullptr, std::make_unique<QSettings>(
                              QString::fromStdString((folder / "settings.ini").string()),
                              QSettings::IniFormat));
    w.open_path(QString::fromStdString(data.string()));
    w.resize(1600, 900);
    w.show();
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&w] {
        QuestionDialog* box = w.open_question();
        if (!box || !box->isVisible() || box->answer()) return;
        (box->results_button ? box->results_button : box->first_button)->click();
    });
    answerer.start();
    bool ok = true;
    auto save = [&](QWidget* widget, const char* name) {
        QApplication::processEvents();
        ok = widget->grab().save(out.filePath(QString::fromLatin1(name))) && ok;
    };
    QTimer::singleShot(0, &w, [&] {
        w.start_action->trigger();
        if (!w.in_workspace()) {
            ok = false;
            QCoreApplication::exit(1);
            return;
        }
        ResultsView& view = *w.results_view;
        view.select({MapItemKind::Node, "7"});
        save(&w, "workspace-results.png");

        view.colour_box->setCurrentIndex(static_cast<int>(MapColouring::PressureCheck));
        view.tabs->setCurrentIndex(2);
        view.set_check_filter(CheckFilter::FailedOrCaution);
        save(&w, "workspace-check.png");
        view.colour_box->setCurrentIndex(0);
        view.set_check_filter(CheckFilter::All);

        view.tabs->setCurrentIndex(3);
        save(&w, "workspace-profile.png");

        view.tabs->setCurrentIndex(4);
        view.load_report();
        view.report_jump->setCurrentIndex(std::min(2, view.report_jump->count() - 1));
        emit view.report_jump->activated(view.report_jump->currentIndex());
        save(&w, "workspace-report.png");

        w.workspace_tabs->setCurrentWidget(w.data_view);
        // The pipe 1 - 2 (the first record) at 200 mm, the second pipe of
        // node 5 (the fifth) without a length.
        DataView& data = *w.data_view;
        data.set_field(pna::DataSection::NetworkRecords, 0, 4, QStringLiteral("200"));
        data.set_field(pna::DataSection::NetworkRecords, 4, 8, QStringLiteral("0"));
        data.check_now();
        for (int i = 0; i < data.sheets->count(); ++i)
            if (data.sheets->tabText(i) == QString::fromUtf8("管網"))
                data.sheets->setCurrentIndex(i);
        save(&w, "workspace-data.png");
        data.set_field(pna::DataSection::NetworkRecords, 4, 8, QStringLiteral("180"));

        w.data_view->confirm = [](const QString&) { return true; };
        w.rerun_action->trigger();
        view.tabs->setCurrentIndex(1);
        view.select({MapItemKind::Pipe, pipe_key("1", "2")});
        save(&w, "workspace-compare.png");
        QCoreApplication::exit(ok ? 0 : 1);
    });
    const int status = QApplication::exec();
    std::filesystem::remove_all(folder);
    return status;
}
