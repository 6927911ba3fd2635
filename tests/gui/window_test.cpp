// The main window, its menus and dialogs, and a whole run started from the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <fstream>
#include <regex>

#include "app/gui/about_dialog.h"
#include "app/gui/main_window.h"
#include "app/gui/question_dialog.h"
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
    EXPECT_EQ(w.status_label->text(), u("実行状況"));
    EXPECT_EQ(w.data_path(), "PNA.DAT");
    // No minimise, maximise or close box: closed only through the menu.
    Qt::WindowFlags f = w.windowFlags();
    EXPECT_FALSE(f & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowMaximizeButtonHint));

    std::vector<std::string> bar;
    for (const QAction* a : w.menuBar()->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"ファイル", "実行", "ヘルプ"}));
    EXPECT_EQ(entries(w.file_menu),
              (std::vector<std::string>{"ファイルを開く", "-", "プリンタ設定 (hidden) (disabled)",
                                        "- (hidden)", "管路網終了"}));
    EXPECT_EQ(entries(w.run_menu),
              (std::vector<std::string>{"計算開始", "-", "結果をブック (xlsx) に書く...",
                                        "結果を CSV に書く...", "水圧照査", "水圧照査の基準...",
                                        "管網図と動水勾配線図を描く..."}));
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

// Runs f on the next modal dialog that comes up.
template <typename Dialog, typename F>
void on_next_modal(F f) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(d);
        }
    });
    timer->start();
}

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
    EXPECT_EQ(w.status_label->text(), u("実行状況"));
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
    EXPECT_EQ(about->version_label->text(), u("ﾊﾞｰｼﾞｮﾝ 1.0.0"));
    EXPECT_EQ(about->system_info_button->text(), u("ｼｽﾃﾑ情報(&S)..."));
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
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    std::string out;
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    if (p) pclose(p);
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

TEST(Window, RunFromTheMenuShowsTheProgressOfTheCommandLine) {
    test::TempDir gui_dir, cli_dir;
    std::string example = std::string(PNA_EXAMPLES) + "/minimal/PNA.DAT";
    std::filesystem::copy_file(example, gui_dir / "PNA.DAT");
    std::filesystem::copy_file(example, cli_dir / "PNA.DAT");
    CliTranscript cli = cli_run(cli_dir.path().string());
    ASSERT_FALSE(cli.dialogs.empty());

    QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(gui_dir.path().string()));
    MainWindow w;
    w.show();
    QSignalSpy ended(&w, &MainWindow::runEnded);
    // Answer every dialog with its first button, noting the message and the
    // progress line shown last when it came up.
    std::vector<std::string> dialogs;
    std::vector<std::string> last_line_at_dialog;
    bool newest_in_view = true;
    QTimer answerer;
    answerer.setInterval(2);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QuestionDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->answer()) return;
        dialogs.push_back(box->message_label->text().toStdString());
        auto& m = w.progress_model();
        QModelIndex newest = m.index(m.rowCount() - 1);
        last_line_at_dialog.push_back(m.data(newest, Qt::DisplayRole).toString().toStdString());
        // The lines written before the question are on screen behind it.
        newest_in_view = newest_in_view && w.progress_view->viewport()->rect().contains(
                                               w.progress_view->visualRect(newest));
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
    EXPECT_FALSE(w.menuBar()->isEnabled());  // no second run

    // The list holds the last (at most 80) progress lines of the command line.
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
    auto& m = w.progress_model();
    int n = m.rowCount();
    ASSERT_EQ(n, static_cast<int>(std::min<size_t>(80, progress.size())));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(without_times(m.data(m.index(i), Qt::DisplayRole).toString().toStdString()),
                  without_times(
                      progress[progress.size() - static_cast<size_t>(n) + static_cast<size_t>(i)]))
            << "line " << i;
    // The newest 24 lines are in view, the newest at the bottom.
    int top = w.progress_view->indexAt(QPoint(2, 2)).row();
    EXPECT_EQ(top, std::max(0, n - 24));
    EXPECT_TRUE(std::filesystem::exists(gui_dir / "出力結果.txt"));
}

// How a run ends decides the program's exit status; an error shows its
// diagnostic under the list.
TEST(Window, RunEndsWithTheStatusOfItsEnd) {
    struct Case {
        bool data_file;
        std::deque<bool> first_button;  // the answers, in order
        int status;
        std::vector<std::string> dialogs;
    } cases[] = {
        {false, {true}, 1, {"エラーが起こったため水理計算を終了します。"}},
        {true, {false}, 2, {"処理を続行しますか。"}},
    };
    for (Case& c : cases) {
        test::TempDir dir;
        if (c.data_file)
            std::filesystem::copy_file(std::string(PNA_EXAMPLES) + "/minimal/PNA.DAT",
                                       dir / "PNA.DAT");
        QString previous = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
        MainWindow w;
        w.show();
        QSignalSpy ended(&w, &MainWindow::runEnded);
        std::vector<std::string> dialogs;
        QTimer answerer;
        answerer.setInterval(2);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QuestionDialog*>(QApplication::activeModalWidget());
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
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_FALSE(std::filesystem::exists(dir / "出力結果.txt"));
        if (c.status == 1) {
            EXPECT_TRUE(w.last_diagnostic().contains(QStringLiteral("PNA.DAT")))
                << w.last_diagnostic().toStdString();
        }
    }
}

}  // namespace
}  // namespace pna::gui
