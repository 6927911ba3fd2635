// The main window, its menus and dialogs, and a whole run started from the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <regex>

#include "app/gui/about_dialog.h"
#include "app/gui/main_window.h"
#include "app/gui/question_dialog.h"
#include "app/gui/results_settings.h"
#include "app/gui/translation.h"
#include "gui/next_modal.h"
#include "io/text.h"
#include "io/version.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna::gui {
namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Entries of a menu: the text, "-" for a separator, with "(hidden)" and
// "(disabled)" marks (a separator is never triggered: no "(disabled)").
std::vector<std::string> entries(const QMenu* menu) {
    std::vector<std::string> out;
    for (const QAction* a : menu->actions()) {
        std::string e = a->isSeparator() ? "-" : a->text().toStdString();
        if (!a->isVisible()) e += " (hidden)";
        if (!a->isSeparator() && !a->isEnabled()) e += " (disabled)";
        out.push_back(e);
    }
    return out;
}

TEST(Window, CaptionLabelAndMenus) {
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), u("管路網水理計算プログラム"));
    // The data file is named from the start.
    EXPECT_EQ(w.status_label->text(), u("実行状況        PNA.DAT"));
    EXPECT_EQ(w.data_path(), "PNA.DAT");
    // A close box (it ends the program as 管路網終了 does), no minimise or maximise.
    Qt::WindowFlags f = w.windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    std::vector<std::string> bar;
    for (const QAction* a : w.menuBar()->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"ファイル", "実行", "ヘルプ"}));
    EXPECT_EQ(entries(w.file_menu),
              (std::vector<std::string>{"ファイルを開く", "最近使ったファイル (disabled)", "-",
                                        "プリンタ設定", "とじしろ...", "-", "管路網終了"}));
    EXPECT_EQ(entries(w.run_menu),
              (std::vector<std::string>{
                  "計算開始", "口径の最適化...", "以降すべて「はい」",
                  "報告書の名前をデータファイルに合わせる", "-", "結果をブック (xlsx) に書く...",
                  "結果を CSV に書く...", "水圧照査", "水圧照査の基準...",
                  "管網図と動水勾配線図を描く...", "管網図の設定 (色、経路)..."}));
    EXPECT_EQ(entries(w.help_menu), (std::vector<std::string>{"-", "バージョン情報"}));
}

TEST(QuestionDialog, LayoutAndAnswerByKind) {
    struct Case {
        DialogKind kind;
        const char* first;
        const char* second;  // nullptr: hidden
        bool press_second;
        Answer answer;
    } cases[] = {
        {DialogKind::YesNo, "はい", "いいえ", false, Answer::Yes},
        {DialogKind::YesNo, "はい", "いいえ", true, Answer::No},
        {DialogKind::Ok, "ＯＫ", nullptr, false, Answer::Yes},
        {DialogKind::OkCancel, "OK", "ｷｬﾝｾﾙ", true, Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        QuestionDialog box(u("処理を続行しますか。"), c.kind, u("水理計算"));
        box.show();
        EXPECT_EQ(box.windowTitle(), u("水理計算"));
        EXPECT_EQ(box.message_label->text(), u("処理を続行しますか。"));
        EXPECT_EQ(box.first_button->text(), u(c.first));
        EXPECT_EQ(box.second_button->isVisible(), c.second != nullptr);
        if (c.second) {
            EXPECT_EQ(box.second_button->text(), u(c.second));
            EXPECT_LT(box.first_button->geometry().right(), box.second_button->geometry().left());
        } else {
            // A single button in the centre.
            EXPECT_NEAR(box.first_button->geometry().center().x(), box.width() / 2, 1);
        }
        EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
        QTest::keyClick(&box, Qt::Key_Escape);  // no answer but the buttons'
        EXPECT_FALSE(box.answer().has_value());
        QTest::mouseClick(c.press_second ? box.second_button : box.first_button, Qt::LeftButton);
        EXPECT_EQ(box.answer(), c.answer);
        EXPECT_FALSE(box.isVisible());
    }
}

using test::on_next_modal;

TEST(Window, FileOpenOffersTheFiltersAndCancelChangesNothing) {
    MainWindow w;
    w.show();
    QStringList filters;
    QString selected;
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        selected = d->selectedNameFilter();
        d->reject();
    });
    w.open_action->trigger();
    EXPECT_EQ(filters, (QStringList{u("データ ファイル (*.dat)"), u("すべてのファイル (*.*)"),
                                    u("テキスト ファイル (*.txt)"), u("ワークブック (*.xlsx)")}));
    EXPECT_EQ(selected, filters.value(0));
    EXPECT_EQ(w.status_label->text(), u("実行状況        PNA.DAT"));
    EXPECT_EQ(w.data_path(), "PNA.DAT");

    test::TempDir dir;
    std::string chosen = (dir / "PROJECT.DAT").string();
    std::ofstream(chosen) << "x";
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(QString::fromStdString(chosen));
        static_cast<QDialog*>(d)->accept();  // QFileDialog::accept, as the Open button does
    });
    w.open_action->trigger();
    EXPECT_EQ(w.data_path(), chosen);
    EXPECT_EQ(w.status_label->text().toStdString(), "実行状況        " + chosen);  // 8 blanks
    // The file is now the first of the recent files, in a second window too.
    MainWindow again;
    ASSERT_FALSE(again.recent_menu->actions().isEmpty());
    EXPECT_EQ(again.recent_menu->actions().front()->text().toStdString(), chosen);
    again.recent_menu->actions().front()->trigger();
    EXPECT_EQ(again.data_path(), chosen);
}

TEST(Window, VersionDialog) {
    MainWindow w;
    w.show();
    w.about_action->trigger();  // modeless: returns at once
    auto* about = w.findChild<AboutDialog*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), u("管路網水理計算プログラムのﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about->title_label->text(), u("管路網水理計算プログラム"));
    EXPECT_EQ(about->version_label->text(), u("ﾊﾞｰｼﾞｮﾝ ") + QString::fromUtf8(version_text()));
    EXPECT_EQ(about->system_info_button->text(), u("ｼｽﾃﾑ情報(&S)..."));
    // A real text, wrapped in the dialog rather than widening it.
    EXPECT_TRUE(about->disclaimer_label->text().contains(u("確かめてください")));
    EXPECT_TRUE(about->disclaimer_label->wordWrap());
    EXPECT_LT(about->width(), about->disclaimer_label->fontMetrics().horizontalAdvance(
                                  about->disclaimer_label->text()));
    QTest::mouseClick(about->ok_button, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
}

// The progress lines and questions of the command line on the same data file:
// lines in order, "<message>" where a dialog came up.
struct CliTranscript {
    std::vector<std::string> lines;
    std::vector<std::string> dialogs;
};

CliTranscript cli_run(const std::string& folder) {
    CliTranscript t;
    std::string cmd = "cd '" + folder + "' && '" PNA_CLI "' --yes 2>/dev/null";
    const std::string out = test::command_output(cmd);
    std::regex dialog(R"(^\[水理計算\] (.*?)( \(はい/いいえ\) はい)?$)");
    size_t s = 0;
    for (size_t e; (e = out.find('\n', s)) != std::string::npos; s = e + 1) {
        std::string line = out.substr(s, e - s);
        std::smatch m;
        if (std::regex_match(line, m, dialog)) {
            t.dialogs.push_back(m[1]);
            t.lines.push_back("<" + m[1].str() + ">");
        } else if (line.rfind("報告書: ", 0) != 0) {
            t.lines.push_back(line);
        }
    }
    return t;
}

std::string without_times(const std::string& s) {
    return std::regex_replace(s, std::regex(R"(\d\d:\d\d:\d\d)"), "HH:MM:SS");
}

// The text of the rows in view, in screen coordinates.
std::vector<QRect> row_texts(MainWindow& w) {
    std::vector<QRect> out;
    auto& m = w.progress_model();
    QWidget* vp = w.progress_view->viewport();
    QFontMetrics fm(w.progress_view->font());
    for (int row = 0; row < m.rowCount(); ++row) {
        QRect r = w.progress_view->visualRect(m.index(row));
        QString text = m.data(m.index(row), Qt::DisplayRole).toString();
        if (!r.intersects(vp->rect()) || text.trimmed().isEmpty()) continue;
        out.emplace_back(vp->mapToGlobal(r.topLeft()),
                         QSize(fm.horizontalAdvance(text), r.height()));
    }
    return out;
}

// Copies an example into a fresh folder as PNA.DAT.
std::filesystem::path example_in(const test::TempDir& dir, const char* name = "minimal") {
    std::filesystem::path data = dir / "PNA.DAT";
    std::filesystem::copy_file(test::example_data(name), data);
    return data;
}

TEST(Window, RunFromTheMenuShowsTheProgressOfTheCommandLine) {
    test::TempDir gui_dir, cli_dir, elsewhere;
    const std::filesystem::path data = example_in(gui_dir);
    example_in(cli_dir);
    CliTranscript cli = cli_run(cli_dir.path().string());
    ASSERT_FALSE(cli.dialogs.empty());

    // Started from another folder: the report goes beside the data file.
    QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(elsewhere.path().string()));
    MainWindow w;
    w.open_path(QString::fromStdString(data.string()));
    w.show();
    QSignalSpy ended(&w, &MainWindow::runEnded);
    // Answer every dialog with its first button, noting the message and the
    // progress line shown last when it came up.
    std::vector<std::string> dialogs;
    std::vector<std::string> last_line_at_dialog;
    bool newest_in_view = true;
    bool covers_text = false;
    bool list_scrolls = true;
    QTimer answerer;
    answerer.setInterval(2);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QuestionDialog* box = w.open_question();
        if (!box || !box->isVisible() || box->answer()) return;
        dialogs.push_back(box->message_label->text().toStdString());
        auto& m = w.progress_model();
        QModelIndex newest = m.index(m.rowCount() - 1);
        last_line_at_dialog.push_back(m.data(newest, Qt::DisplayRole).toString().toStdString());
        // The lines written before the question are on screen beside it.
        newest_in_view = newest_in_view && w.progress_view->viewport()->rect().contains(
                                               w.progress_view->visualRect(newest));
        for (const QRect& t : row_texts(w))
            covers_text = covers_text || t.intersects(box->frameGeometry());
        // The list is not blocked: it scrolls to its first line and back.
        list_scrolls = list_scrolls && !QApplication::activeModalWidget() && !box->isModal() &&
                       w.progress_view->isEnabled();
        QScrollBar* bar = w.progress_view->verticalScrollBar();
        bar->setValue(0);
        bar->setValue(bar->maximum());
        box->first_button->click();
    });
    answerer.start();
    w.start_action->trigger();
    answerer.stop();
    QDir::setCurrent(previous);

    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
    EXPECT_EQ(dialogs, cli.dialogs);
    EXPECT_TRUE(newest_in_view);
    EXPECT_FALSE(covers_text);
    EXPECT_TRUE(list_scrolls);
    EXPECT_FALSE(w.start_action->isEnabled());  // no second run
    EXPECT_FALSE(w.open_action->isEnabled());

    // The list holds the last (at most 80) progress lines of the command line,
    // then where the report went.
    std::vector<std::string> progress;
    size_t dialog_no = 0;
    for (const std::string& l : cli.lines) {
        if (l.size() > 2 && l.front() == '<' && l.back() == '>') {
            ASSERT_LT(dialog_no, last_line_at_dialog.size());
            EXPECT_EQ(without_times(last_line_at_dialog[dialog_no]),
                      without_times(progress.empty() ? "" : progress.back()))
                << "dialog " << dialog_no;
            ++dialog_no;
        } else {
            progress.push_back(l);
        }
    }
    const std::filesystem::path report = gui_dir / "出力結果.txt";
    progress.push_back("報告書: " + report.string());
    auto& m = w.progress_model();
    int n = m.rowCount();
    ASSERT_EQ(n, static_cast<int>(std::min<size_t>(80, progress.size())));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(without_times(m.data(m.index(i), Qt::DisplayRole).toString().toStdString()),
                  without_times(
                      progress[progress.size() - static_cast<size_t>(n) + static_cast<size_t>(i)]))
            << "line " << i;
    // The newest line is at the bottom of the view.
    QRect last = w.progress_view->visualRect(m.index(n - 1));
    EXPECT_TRUE(w.progress_view->viewport()->rect().contains(last));
    EXPECT_GT(last.bottom() + last.height(), w.progress_view->viewport()->height());
    EXPECT_TRUE(std::filesystem::exists(report));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "出力結果.txt"));

    // The whole progress of the run is kept beside the report, in CP932.
    const std::string record = test::read_bytes(gui_dir / "実行状況.txt");
    const std::string expected_tail = utf8_to_cp932("報告書: " + report.string()) + "\r\n";
    ASSERT_GE(record.size(), expected_tail.size());
    EXPECT_EQ(record.substr(record.size() - expected_tail.size()), expected_tail);
    EXPECT_NE(record.find(utf8_to_cp932("計算開始時間")), std::string::npos);
}

// As many rows as fit are shown, at the font's own height, the newest at the
// bottom: more than 24 on the usual screens.
TEST(Window, TheListShowsTheRowsThatFit) {
    for (QSize size : {QSize(1366, 768 - 40), QSize(1920, 1080 - 40)}) {
        SCOPED_TRACE(size.height());
        MainWindow w;
        w.resize(size);
        w.show();
        ProgressList list;
        for (int i = 1; i <= 80; ++i) list.add("line " + std::to_string(i));
        w.progress_model().attach(&list);
        w.progress_view->show_newest();
        const int rows = w.progress_view->rows_in_view();
        EXPECT_GT(rows, 24);
        EXPECT_LE(w.progress_view->row_height(),
                  QFontMetrics(w.progress_view->font()).height() + 8);
        // The newest row ends less than a row above the bottom of the view.
        const QRect newest = w.progress_view->visualRect(w.progress_model().index(79));
        const int height = w.progress_view->viewport()->height();
        EXPECT_LE(newest.bottom(), height);
        EXPECT_GT(newest.bottom() + newest.height(), height);
        const int top = w.progress_view->indexAt(QPoint(2, 2)).row();
        EXPECT_EQ(top, 80 - rows);
        w.progress_model().detach();
    }
}

// How a run ends decides the program's exit status; an error's cause is a
// progress line and the second line of its notice, a stop says so.
TEST(Window, RunEndsWithTheStatusOfItsEnd) {
    struct Case {
        bool data_file;
        std::deque<bool> first_button;  // the answers, in order
        int status;
        const char* first_dialog;
        const char* last_line;
    } cases[] = {
        {false, {true}, 1, "エラーが起こったため水理計算を終了します。\n", nullptr},
        {true,
         {false},
         2,
         "処理を続行しますか。",
         "「いいえ」で計算を中止しました。報告書は書かれていません"},
    };
    for (Case& c : cases) {
        test::TempDir dir;
        if (c.data_file) example_in(dir);
        QString previous = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
        MainWindow w;
        w.show();
        QSignalSpy ended(&w, &MainWindow::runEnded);
        std::vector<std::string> dialogs;
        QTimer answerer;
        answerer.setInterval(2);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            QuestionDialog* box = w.open_question();
            if (!box || !box->isVisible() || box->answer() || c.first_button.empty()) return;
            dialogs.push_back(box->message_label->text().toStdString());
            bool first = c.first_button.front();
            c.first_button.pop_front();
            (first ? box->first_button : box->second_button)->click();
        });
        answerer.start();
        w.start_action->trigger();
        answerer.stop();
        QDir::setCurrent(previous);
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended.at(0).at(0).toInt(), c.status);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].rfind(c.first_dialog, 0), 0u) << dialogs[0];
        EXPECT_FALSE(std::filesystem::exists(dir / "出力結果.txt"));
        auto& m = w.progress_model();
        const std::string last =
            m.data(m.index(m.rowCount() - 1), Qt::DisplayRole).toString().toStdString();
        if (c.status == 1) {
            // The cause names the missing file, in the notice and in the list.
            const std::string cause = w.last_diagnostic().toStdString();
            EXPECT_NE(cause.find("PNA.DAT"), std::string::npos) << cause;
            EXPECT_EQ(dialogs[0], std::string(c.first_dialog) + cause);
            EXPECT_EQ(last, cause);
        } else {
            EXPECT_EQ(last, c.last_line);
        }
    }
}

// 以降すべて「はい」 answers the remaining questions; the notices still show.
TEST(Window, YesToAllAnswersTheQuestions) {
    test::TempDir dir;
    const std::filesystem::path data = example_in(dir);
    MainWindow w;
    w.open_path(QString::fromStdString(data.string()));
    w.show();
    std::vector<std::string> dialogs;
    QTimer answerer;
    answerer.setInterval(2);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QuestionDialog* box = w.open_question();
        if (!box || !box->isVisible() || box->answer()) return;
        dialogs.push_back(box->message_label->text().toStdString());
        // At the first question the toggle answers it too.
        if (!w.yes_to_all_action->isChecked()) {
            EXPECT_TRUE(w.yes_to_all_action->isEnabled());
            w.yes_to_all_action->trigger();
            return;
        }
        box->first_button->click();
    });
    answerer.start();
    QSignalSpy ended(&w, &MainWindow::runEnded);
    w.start_action->trigger();
    answerer.stop();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
    EXPECT_EQ(dialogs,
              (std::vector<std::string>{"処理を続行しますか。", "水理計算を終了します。"}));
}

TEST(Window, TheDataFileOfTheCommandLine) {
    const QString here = QDir::currentPath();
    struct Case {
        QStringList args;
        QString file;
    } cases[] = {
        {{u("pna-gui")}, {}},
        {{u("pna-gui"), u("/data/案件/PNA.DAT")}, u("/data/案件/PNA.DAT")},
        {{u("pna-gui"), u("-x"), u("sub/x.dat")}, here + u("/sub/x.dat")},
        {{u("pna-gui"), u("--"), u("-odd.dat")}, here + u("/-odd.dat")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data_file_argument(c.args), c.file) << c.args.join(u(" ")).toStdString();

    // The window opens it as File > open does: named in the label, run from there.
    MainWindow w;
    w.open_path(u("/data/案件/PNA.DAT"));
    EXPECT_EQ(w.data_path(), "/data/案件/PNA.DAT");
    EXPECT_EQ(w.status_label->text(), u("実行状況        /data/案件/PNA.DAT"));
    EXPECT_EQ(w.report_path(), "/data/案件/出力結果.txt");
    EXPECT_EQ(w.progress_record_path(), "/data/案件/実行状況.txt");
    w.report_per_file_action->setChecked(true);
    EXPECT_EQ(w.report_path(), "/data/案件/PNA_出力結果.txt");
    EXPECT_EQ(w.progress_record_path(), "/data/案件/PNA_実行状況.txt");
    w.report_per_file_action->setChecked(false);
}

// Copies an example with its report sent to the printer (the last item of
// control record 1, the line after the first "*", set to 0).
std::filesystem::path printed_example_in(const test::TempDir& dir) {
    std::ifstream in(test::example_data("minimal"), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    auto star = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind('*', 0) == 0; });
    std::string& record = *(star + 1);
    record = record.substr(0, record.rfind(',') + 1) + "0";
    std::filesystem::path data = dir / "PNA.DAT";
    std::ofstream out(data, std::ios::binary);
    for (const auto& l : lines) out << l << "\n";
    return data;
}

// Runs the window on `data`, answering every question with its first button.
std::string run_to_the_end(MainWindow& w) {
    QTimer answerer;
    answerer.setInterval(2);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QuestionDialog* box = w.open_question();
        if (box && box->isVisible() && !box->answer()) box->first_button->click();
    });
    answerer.start();
    w.start_action->trigger();
    answerer.stop();
    auto& m = w.progress_model();
    return m.data(m.index(m.rowCount() - 1), Qt::DisplayRole).toString().toStdString();
}

// A printed report is shown before it is printed; closing the preview prints
// nothing, and the last line says so. Printed, its sheets carry the footer.
TEST(Window, APrintedReportGoesThroughThePreview) {
    test::TempDir dir;
    const std::filesystem::path data = printed_example_in(dir);
    {
        MainWindow w;
        w.open_path(QString::fromStdString(data.string()));
        w.show();
        bool previewed = false;
        on_next_modal<QPrintPreviewDialog>([&](QPrintPreviewDialog* d) {
            previewed = true;
            d->reject();
        });
        EXPECT_EQ(run_to_the_end(w), "報告書は印刷しませんでした");
        EXPECT_TRUE(previewed);
    }
    MainWindow w;
    w.open_path(QString::fromStdString(data.string()));
    const std::filesystem::path pdf = dir / "printed.pdf";
    w.preview = [&](const std::function<bool(QPrinter&)>& paint) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setPageLayout(w.printer().pageLayout());
        return paint(printer) ? pdf.string() : std::string();
    };
    w.show();
    EXPECT_EQ(run_to_the_end(w), "報告書: " + pdf.string());
    const std::string text =
        test::command_output("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("事業名:"), std::string::npos) << text;
    EXPECT_NE(text.find("1 / "), std::string::npos) << text;
}

// Qt's own dialogs speak Japanese once its translation is loaded.
TEST(Window, QtDialogsAreJapanese) {
    ASSERT_TRUE(load_japanese_translation(*QCoreApplication::instance()))
        << "qt6-translations-l10n is not installed";
    QMessageBox box(QMessageBox::Question, u("水理計算"), u("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_NE(box.button(QMessageBox::Cancel)->text(), u("Cancel"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), u("Look in:"));
}

// The close box ends the program only when no run is going on.
TEST(Window, CloseBoxEndsTheProgramOutsideARun) {
    MainWindow w;
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
}

// A run whose outputs would land on its data file does not start: the window
// says why and stays as it was, and the data file is untouched.
TEST(Window, ARunWhoseOutputsClashDoesNotStart) {
    test::TempDir dir;
    example_in(dir);
    const std::string before = test::read_bytes(dir / "PNA.DAT");
    MainWindow w;
    w.set_data_path((dir / "PNA.DAT").string());
    QSignalSpy ended(&w, &MainWindow::runEnded);
    QString refusal;
    w.refusal_notice = [&](const QString& why) { refusal = why; };
    w.results_settings->set_xlsx(QString::fromStdString((dir / "PNA.DAT").string()));
    w.start_action->trigger();
    w.results_settings->set_xlsx(QString());
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(refusal.contains(QStringLiteral("結果のブック"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("データファイル"))) << refusal.toStdString();
    EXPECT_TRUE(w.start_action->isEnabled());
    EXPECT_EQ(test::read_bytes(dir / "PNA.DAT"), before);
}

}  // namespace
}  // namespace pna::gui
