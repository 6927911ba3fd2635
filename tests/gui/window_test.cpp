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

#include "app/gui/frm_about.h"
#include "app/gui/mesoutfrm.h"
#include "app/gui/msgboxw.h"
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
    Mesoutfrm w;
    EXPECT_EQ(w.windowTitle(), u("管路網水理計算プログラム"));
    EXPECT_EQ(w.Label1->text(), u("実行状況"));
    EXPECT_EQ(w.data_path(), "PNA.DAT");
    // No minimise, maximise or close box: closed only through the menu.
    Qt::WindowFlags f = w.windowFlags();
    EXPECT_FALSE(f & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowMaximizeButtonHint));

    std::vector<std::string> bar;
    for (const QAction* a : w.menuBar()->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"ファイル", "実行", "ヘルプ"}));
    EXPECT_EQ(entries(w.fmenu),
              (std::vector<std::string>{"ファイルを開く", "-", "プリンタ設定 (hidden) (disabled)",
                                        "- (hidden)", "管路網終了"}));
    EXPECT_EQ(entries(w.emenu), (std::vector<std::string>{"計算開始"}));
    EXPECT_EQ(entries(w.hmenu), (std::vector<std::string>{"-", "バージョン情報"}));
}

TEST(Msgboxw, LayoutAndAnswerByKind) {
    struct Case {
        int kind;
        const char* first;
        const char* second;  // nullptr: hidden
        bool press_second;
        int answer;
    } cases[] = {
        {4, "はい", "いいえ", false, 6},
        {4, "はい", "いいえ", true, 7},
        {0, "ＯＫ", nullptr, false, 6},
        {1, "OK", "ｷｬﾝｾﾙ", true, 7},  // any other kind keeps the designed buttons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Msgboxw box(u("処理を続行しますか。"), static_cast<int16_t>(c.kind), u("水理計算"));
        box.show();
        EXPECT_EQ(box.windowTitle(), u("水理計算"));
        EXPECT_EQ(box.Label->text(), u("処理を続行しますか。"));
        EXPECT_EQ(box.Button1->text(), u(c.first));
        EXPECT_EQ(box.Button2->isVisible(), c.second != nullptr);
        if (c.second) {
            EXPECT_EQ(box.Button2->text(), u(c.second));
            EXPECT_LT(box.Button1->geometry().right(), box.Button2->geometry().left());
        } else {
            // A single button in the centre.
            EXPECT_NEAR(box.Button1->geometry().center().x(), box.width() / 2, 1);
        }
        EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
        QTest::keyClick(&box, Qt::Key_Escape);  // no answer but the buttons'
        EXPECT_EQ(box.answer(), 0);
        QTest::mouseClick(c.press_second ? box.Button2 : box.Button1, Qt::LeftButton);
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
    Mesoutfrm w;
    w.show();
    QStringList filters;
    QString selected;
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        selected = d->selectedNameFilter();
        d->reject();
    });
    w.fmenu_open->trigger();
    EXPECT_EQ(filters, (QStringList{u("データ ファイル (*.dat)"), u("すべてのファイル (*.*)"),
                                    u("テキスト ファイル (*.txt)")}));
    EXPECT_EQ(selected, filters.value(0));
    EXPECT_EQ(w.Label1->text(), u("実行状況"));
    EXPECT_EQ(w.data_path(), "PNA.DAT");

    test::TempDir dir;
    std::string chosen = (dir / "PROJECT.DAT").string();
    std::ofstream(chosen) << "x";
    on_next_modal<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(QString::fromStdString(chosen));
        static_cast<QDialog*>(d)->accept();  // QFileDialog::accept, as the Open button does
    });
    w.fmenu_open->trigger();
    EXPECT_EQ(w.data_path(), chosen);
    EXPECT_EQ(w.Label1->text().toStdString(), "実行状況        " + chosen);  // 8 blanks
}

TEST(Window, VersionDialog) {
    Mesoutfrm w;
    w.show();
    w.hmenu_ver->trigger();  // modeless: returns at once
    auto* about = w.findChild<FrmAbout*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), u("管路網水理計算プログラムのﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about->lblTitle->text(), u("管路網水理計算プログラム"));
    EXPECT_EQ(about->lblVersion->text(), u("ﾊﾞｰｼﾞｮﾝ 1.0.0"));
    EXPECT_EQ(about->cmdSysInfo->text(), u("ｼｽﾃﾑ情報(&S)..."));
    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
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
    Mesoutfrm w;
    w.show();
    QSignalSpy ended(&w, &Mesoutfrm::runEnded);
    // Answer every dialog with its first button, noting the message and the
    // progress line shown last when it came up.
    std::vector<std::string> dialogs;
    std::vector<std::string> last_line_at_dialog;
    bool newest_in_view = true;
    QTimer answerer;
    answerer.setInterval(2);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<Msgboxw*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->answer() != 0) return;
        dialogs.push_back(box->Label->text().toStdString());
        auto& m = w.progress_model();
        QModelIndex newest = m.index(m.rowCount() - 1);
        last_line_at_dialog.push_back(m.data(newest, Qt::DisplayRole).toString().toStdString());
        // The lines written before the question are on screen behind it.
        newest_in_view =
            newest_in_view && w.linelst->viewport()->rect().contains(w.linelst->visualRect(newest));
        box->Button1->click();
    });
    answerer.start();
    w.emenu_start->trigger();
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
    int top = w.linelst->indexAt(QPoint(2, 2)).row();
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
        Mesoutfrm w;
        w.show();
        QSignalSpy ended(&w, &Mesoutfrm::runEnded);
        std::vector<std::string> dialogs;
        QTimer answerer;
        answerer.setInterval(2);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<Msgboxw*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->answer() != 0 || c.first_button.empty()) return;
            dialogs.push_back(box->Label->text().toStdString());
            bool first = c.first_button.front();
            c.first_button.pop_front();
            (first ? box->Button1 : box->Button2)->click();
        });
        answerer.start();
        w.emenu_start->trigger();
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
