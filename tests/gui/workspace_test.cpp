// The window as a workspace: the results of a run on the map and in the
// tables, the data file edited in its tables, and a second run compared with
// the first; the data document's bytes and the comparison of two runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <set>

#include "app/gui/main_window.h"
#include "app/gui/question_dialog.h"
#include "app/gui/results_settings.h"
#include "app/gui/workspace/data_document.h"
#include "app/gui/workspace/data_tables.h"
#include "app/gui/workspace/data_view.h"
#include "app/gui/workspace/map_colours.h"
#include "app/gui/workspace/results_view.h"
#include "app/gui/workspace/run_snapshot.h"
#include "drawing/layout.h"
#include "drawing/profile.h"
#include "io/text.h"
#include "prep/check/quiet_read.h"
#include "prep/workbook/workbook.h"
#include "prep/workbook/workbook_tools.h"
#include "prep/workbook/xlsx_book.h"
#include "support/files.h"
#include "support/golden.h"

namespace pna::gui {
namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Answers every question with はい and the end notice with `end_notice`
// (the results button when offered and asked for, else ＯＫ).
struct Answerer {
    MainWindow& w;
    bool want_results = true;
    bool offered = false;  // the last end notice offered 結果を表示
    QTimer timer;
    explicit Answerer(MainWindow& window) : w(window) {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QuestionDialog* box = w.open_question();
            if (!box || !box->isVisible() || box->answer()) return;
            if (box->message_label->text() == u("水理計算を終了します。")) {
                offered = box->results_button != nullptr;
                if (offered && want_results) {
                    box->results_button->click();
                    return;
                }
            }
            box->first_button->click();
        });
        timer.start();
    }
};

// Runs `f` inside the application's event loop, as the program runs its
// commands: a test before may have ended a loop with QCoreApplication::exit,
// which keeps the nested loops of the questions from waiting until the
// application's loop starts again.
void in_event_loop(const std::function<void()>& f) {
    QTimer::singleShot(0, qApp, [&f] {
        f();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

const NodeResult& node_named(const CaseResults& c, const std::string& name) {
    for (const NodeResult& n : c.nodes)
        if (n.name == name) return n;
    throw std::runtime_error("no node " + name);
}

std::vector<QString> column(QTableView* view, int col) {
    std::vector<QString> out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out.push_back(view->model()->index(r, col).data().toString());
    return out;
}

QString heading(QTableView* view, int col) {
    return view ? view->model()->headerData(col, Qt::Horizontal).toString() : QString();
}

std::vector<QString> headings(QTableView* view) {
    std::vector<QString> out;
    for (int c = 0; view && c < view->model()->columnCount(); ++c) out.push_back(heading(view, c));
    return out;
}

std::vector<QString> tab_names(const QTabWidget* tabs) {
    std::vector<QString> out;
    for (int i = 0; i < tabs->count(); ++i) out.push_back(tabs->tabText(i));
    return out;
}

QString cell(QTableView* view, int row, int col) {
    return view->model()->index(row, col).data().toString();
}

// The first finding whose text starts with `start`; -1 when none does.
int finding_starting(const DataView& view, const QString& start) {
    for (int i = 0; i < view.findings->count(); ++i)
        if (view.findings->item(i)->text().startsWith(start)) return i;
    return -1;
}

// The workbook of an example, written as --data-to-xlsx writes it.
std::filesystem::path example_workbook(const test::TempDir& dir, const char* example,
                                       const std::vector<prep::PipeEnds>& existing = {}) {
    const std::filesystem::path book = dir / "PNA.xlsx";
    prep::write_xlsx(
        prep::book_from_data(prep::read_quietly_file(test::example_data(example)), existing).book,
        book);
    return book;
}

// A window with settings of its own in `dir`, shown with `data` open.
std::unique_ptr<MainWindow> shown_window(const test::TempDir& dir,
                                         const std::filesystem::path& data, QSize size) {
    auto w = std::make_unique<MainWindow>(
        nullptr,
        std::make_unique<QSettings>(QString::fromStdString((dir / "settings.ini").string()),
                                    QSettings::IniFormat));
    w->open_path(QString::fromStdString(data.string()));
    w->resize(size);
    w->show();
    return w;
}

std::string workbook_data(const std::filesystem::path& book) {
    const prep::DataFromBook d = prep::data_from_book(prep::read_xlsx(book));
    EXPECT_TRUE(d.problems.empty());
    return d.data_text;
}

// The fields of two data texts that differ, as "section: before -> after".
std::vector<std::string> changed_fields(const std::string& before, const std::string& after) {
    const prep::QuietRead a = prep::read_quietly_text(before), b = prep::read_quietly_text(after);
    EXPECT_EQ(a.fields.size(), b.fields.size());
    std::vector<std::string> out;
    for (size_t i = 0; i < std::min(a.fields.size(), b.fields.size()); ++i)
        if (a.fields[i].text != b.fields[i].text)
            out.push_back(a.fields[i].section + ": " + a.fields[i].text + " -> " +
                          b.fields[i].text);
    return out;
}

TEST(Workspace, RunSelectFilterEditRunAgainAndSeeTheChange) {
    test::TempDir dir;
    const std::filesystem::path data = dir / "PNA.DAT";
    std::filesystem::copy_file(test::example_data("water-supply"), data);
    const std::string original = test::read_bytes(data);

    const auto window = shown_window(dir, data, QSize(1400, 900));
    MainWindow& w = *window;
    // A minimum dynamic pressure that some nodes of the example miss
    // (0.35 MPa = 35.690 m of head).
    LimitOverrides limits;
    limits.min_pressure = 0.35;
    w.results_settings->set_limits(limits);
    struct Reset {
        MainWindow& w;
        ~Reset() { w.results_settings->set_limits({}); }
    } reset{w};
    QSignalSpy ended(&w, &MainWindow::runEnded);
    Answerer answer(w);
    in_event_loop([&w] { w.start_action->trigger(); });

    // 結果を表示 keeps the program and shows the results of the run.
    EXPECT_TRUE(answer.offered);
    EXPECT_EQ(ended.count(), 0);
    ASSERT_TRUE(w.in_workspace());
    ASSERT_TRUE(w.results_view->has_run());
    EXPECT_EQ(w.last_status(), 0);
    EXPECT_EQ(w.workspace_tabs->currentWidget(), w.results_view);
    ResultsView& view = *w.results_view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_NE(view.current_case(), nullptr);
    EXPECT_EQ(view.current_case()->case_no, 1);  // case 1 first

    // A click on a node shows its values and selects its row.
    const CaseResults& case1 = *view.current_case();
    const NodeResult& node = node_named(case1, "7");
    const QPoint at = view.map->node_point("7").toPoint();
    ASSERT_TRUE(view.map->rect().contains(at));
    QTest::mouseClick(view.map, Qt::LeftButton, {}, at);
    EXPECT_EQ(view.map->selected(), (MapItem{MapItemKind::Node, "7"}));
    const QString shown = view.details->text();
    EXPECT_TRUE(shown.startsWith(u("節点 7"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u("有効水頭  ") + QString::number(node.effective, 'f', 3) + u(" m")))
        << shown.toStdString();
    const QModelIndexList rows = view.node_table->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].data().toString(), u("7"));

    // The profile runs from the source to the least favourable node, and
    // between two nodes clicked on the map.
    const auto& profile = view.profile->points();
    ASSERT_GE(profile.size(), 2u);
    EXPECT_TRUE(profile.front().source);
    double min_head = 0;
    for (const CaseCheck& c : view.run()->check.cases)
        if (c.case_no == 1) min_head = c.min_head;
    EXPECT_EQ(profile.back().node, drawing::least_favourable_node(case1, min_head));
    view.set_profile_path(ProfilePath::TwoNodes);
    EXPECT_TRUE(view.profile->points().empty());
    for (const char* name : {"4", "11"})
        QTest::mouseClick(view.map, Qt::LeftButton, {}, view.map->node_point(name).toPoint());
    ASSERT_GE(view.profile->points().size(), 2u);
    EXPECT_EQ(view.profile->points().front().node, "4");
    EXPECT_EQ(view.profile->points().back().node, "11");
    view.set_profile_path(ProfilePath::LeastFavourable);

    // The pressure check filtered to 不可 lists exactly the failed nodes and
    // pipes of the case shown; the case with the most of them is taken.
    int worst_index = 0, most = -1;
    const std::vector<const CaseResults*> cases = view.run()->results.in_case_order();
    for (size_t i = 0; i < cases.size(); ++i) {
        int fails = 0;
        for (const NodeCheck& n : view.run()->check.nodes)
            fails += n.case_no == cases[i]->case_no && (n.low() || n.high());
        for (const PipeCheck& p : view.run()->check.pipes)
            fails += p.case_no == cases[i]->case_no && p.verdict == Verdict::Fail;
        if (fails > most) most = fails, worst_index = static_cast<int>(i);
    }
    ASSERT_GT(most, 0);
    view.show_case(worst_index);
    const int all_rows = view.check_table->model()->rowCount();
    view.set_check_filter(CheckFilter::Failed);
    EXPECT_EQ(view.check_table->model()->rowCount(), most);
    for (const QString& v : column(view.check_table, 5)) EXPECT_EQ(v, u("不可"));
    view.set_check_filter(CheckFilter::All);
    EXPECT_EQ(view.check_table->model()->rowCount(), all_rows);
    view.show_case(0);

    // The pipe 1 → 2 gets 200 mm in place of 300 in the network's table.
    DataView& data_view = *w.data_view;
    ASSERT_FALSE(data_view.edited());
    ASSERT_EQ(heading(data_view.table(DataSection::NetworkRecords), 4), u("口径1(mm)"));
    ASSERT_TRUE(data_view.set_field(DataSection::NetworkRecords, 0, 4, u("200")));
    EXPECT_TRUE(data_view.edited());
    QSignalSpy checked(&data_view, &DataView::checked);
    EXPECT_TRUE(checked.wait(2000));  // the findings follow the edit

    // 再計算 asks before it replaces the file, then runs in place.
    int asked = 0;
    data_view.confirm = [&asked](const QString&) { return ++asked, true; };
    answer.want_results = true;
    in_event_loop([&w] { w.rerun_action->trigger(); });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(answer.offered);  // a run in the workspace comes back to it anyway
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(w.workspace_tabs->currentWidget(), w.results_view);

    // Only the edited field changed on disk.
    std::string expected = original;
    const size_t line42 = [&] {
        size_t p = 0;
        for (int l = 1; l < 42; ++l) p = expected.find('\n', p) + 1;
        return p;
    }();
    const size_t field = expected.find("300", line42);
    ASSERT_LT(field, expected.find('\n', line42));
    expected.replace(field, 3, "200");
    EXPECT_EQ(test::read_bytes(data), expected);

    // The results view shows the change of the pipe against the first run.
    ASSERT_TRUE(view.compared());
    const std::string key = pipe_key("1", "2");
    const auto changes = view.changes().find(1);
    ASSERT_NE(changes, view.changes().end());
    const auto pipe = changes->second.pipes.find(key);
    ASSERT_NE(pipe, changes->second.pipes.end());
    EXPECT_EQ(pipe->second.diameter.before, 300);
    EXPECT_EQ(pipe->second.diameter.after, 200);
    // The same flow through two thirds of the diameter: (3/2)^2 = 2.25 times the velocity.
    ASSERT_TRUE(pipe->second.velocity.before);
    EXPECT_NEAR(pipe->second.velocity.after / *pipe->second.velocity.before, 2.25, 0.01);
    view.show_case(0);
    view.select({MapItemKind::Pipe, key});
    EXPECT_TRUE(view.details->text().contains(u("口径 300 → 200 mm")))
        << view.details->text().toStdString();
    const QModelIndexList pipe_rows = view.pipe_table->selectionModel()->selectedRows();
    ASSERT_EQ(pipe_rows.size(), 1);
    EXPECT_TRUE(pipe_rows[0].data(Qt::BackgroundRole).isValid());  // shaded as changed
    // The velocity's difference in its column, with the report's decimals.
    const QModelIndex delta = pipe_rows[0].siblingAtColumn(11);
    EXPECT_EQ(delta.data().toString(), QString::number(pipe->second.velocity.delta(), 'f', 3));
    EXPECT_FALSE(view.changes_label->text().isEmpty());
}

TEST(Workspace, RemembersItsLayoutAndWhetherResultsAreTheDefault) {
    test::TempDir dir;
    const QString ini = QString::fromStdString((dir / "settings.ini").string());
    {
        MainWindow w(nullptr, std::make_unique<QSettings>(ini, QSettings::IniFormat));
        w.enter_workspace();
        w.resize(1200, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.workspace_tabs->setCurrentWidget(w.results_view);
        QCoreApplication::processEvents();
        w.results_view->splitter->setSizes({300, 900});
        w.results_view->results_default_box->setChecked(true);
        w.exit_program();
    }
    MainWindow w(nullptr, std::make_unique<QSettings>(ini, QSettings::IniFormat));
    w.enter_workspace();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.workspace_tabs->setCurrentWidget(w.results_view);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(1200, 800));  // the window's size is remembered too
    const QList<int> sizes = w.results_view->splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_LT(sizes[0] * 2, sizes[1]);  // not the 3 : 2 it starts with
    EXPECT_TRUE(w.results_view->results_default_box->isChecked());
    // The end notice then has 結果を表示 as its default button.
    QuestionDialog box(u("水理計算を終了します。"), DialogKind::Ok, u("水理計算"));
    box.offer_results(true);
    ASSERT_NE(box.results_button, nullptr);
    EXPECT_TRUE(box.results_button->isDefault());
    EXPECT_FALSE(box.first_button->isDefault());
    box.results_button->click();
    EXPECT_TRUE(box.results_chosen());
    EXPECT_EQ(box.answer(), Answer::Yes);
}

TEST(Workspace, MovingANodeWritesTheSideFile) {
    test::TempDir dir;
    const std::filesystem::path data = dir / "PNA.DAT";
    std::filesystem::copy_file(test::example_data("minimal"), data);
    const auto window = shown_window(dir, data, QSize(1200, 800));
    MainWindow& w = *window;
    Answerer answer(w);
    in_event_loop([&w] { w.start_action->trigger(); });
    ASSERT_TRUE(w.in_workspace());
    ResultsView& view = *w.results_view;
    const std::filesystem::path side = drawing::side_file_path(data);
    ASSERT_FALSE(std::filesystem::exists(side));  // viewing writes nothing
    const std::string name = view.run()->net.nodes.back();
    const drawing::Point before = view.run()->positions.at(name);
    view.move_button->setChecked(true);
    const QPoint from = view.map->node_point(name).toPoint();
    const QPoint to = from + QPoint(40, -30);
    QTest::mousePress(view.map, Qt::LeftButton, {}, from);
    QTest::mouseMove(view.map, from + QPoint(20, -15));
    QTest::mouseMove(view.map, to);
    QTest::mouseRelease(view.map, Qt::LeftButton, {}, to);
    ASSERT_TRUE(std::filesystem::exists(side));
    const drawing::Positions written =
        drawing::parse_side_file(test::read_bytes(side), side.string());
    ASSERT_EQ(written.size(), view.run()->net.nodes.size());
    EXPECT_GT(written.at(name).x, before.x);  // right on the screen is east
    EXPECT_GT(written.at(name).y, before.y);  // up on the screen is north
}

// 再計算 of an edited workbook writes the workbook, then runs it in place.
TEST(Workspace, RunAgainSavesAndRunsAnEditedWorkbook) {
    test::TempDir dir;
    const std::filesystem::path book = example_workbook(dir, "minimal");
    const auto window = shown_window(dir, book, QSize(1200, 800));
    MainWindow& w = *window;
    Answerer answer(w);
    in_event_loop([&w] { w.start_action->trigger(); });
    ASSERT_TRUE(w.in_workspace());
    ASSERT_TRUE(w.data_view->is_workbook());
    // The pipe 1 → 2 at 100 mm in place of 150.
    ASSERT_TRUE(w.data_view->set_field(DataSection::NetworkRecords, 0, 4, u("100")));
    int asked = 0;
    w.data_view->confirm = [&asked](const QString&) { return ++asked, true; };
    in_event_loop([&w] { w.rerun_action->trigger(); });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.last_status(), 0);
    ASSERT_TRUE(w.results_view->compared());
    const auto changes = w.results_view->changes().find(1);
    ASSERT_NE(changes, w.results_view->changes().end());
    const auto pipe = changes->second.pipes.find(pipe_key("1", "2"));
    ASSERT_NE(pipe, changes->second.pipes.end());
    EXPECT_EQ(pipe->second.diameter.before, 150);
    EXPECT_EQ(pipe->second.diameter.after, 100);
    EXPECT_FALSE(w.data_view->edited());  // the tables show the book as saved
}

// The bytes of a data file saved from the tables: the same file without
// edits, and only the edited field changed otherwise.
TEST(DataDocument, KeepsEveryByteButTheEditedField) {
    const std::string utf8 = test::read_bytes(test::example_data("water-supply"));
    std::string crlf;
    for (char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string cp932 = utf8_to_cp932(crlf);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"UTF-8, LF", utf8}, {"CP932, CR LF", cp932}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataDocument doc = DataDocument::from_bytes(c.bytes);
        ASSERT_TRUE(doc.read_error().empty()) << doc.read_error();
        EXPECT_EQ(doc.bytes(), c.bytes);
        EXPECT_FALSE(doc.edited());
        // The project name (line 21, after its header) with a comma is
        // quoted; set back, the file is the same again.
        size_t i = 0;
        while (i < doc.fields().size() && doc.fields()[i].line != 21) ++i;
        ASSERT_LT(i, doc.fields().size());
        ASSERT_EQ(doc.fields()[i].text, "緑ヶ丘配水区");
        doc.set_field(i, "緑ヶ丘, 東");
        EXPECT_TRUE(doc.edited());
        EXPECT_TRUE(doc.field_edited(i));
        const std::string edited = doc.bytes();
        const std::string field =
            doc.is_utf8() ? std::string("\"緑ヶ丘, 東\"") : utf8_to_cp932("\"緑ヶ丘, 東\"");
        std::string expected = c.bytes;
        const std::string old = doc.is_utf8() ? "緑ヶ丘配水区" : utf8_to_cp932("緑ヶ丘配水区");
        const size_t at =
            expected.find(old, expected.find(doc.is_utf8() ? "事業名" : utf8_to_cp932("事業名")));
        expected.replace(at, old.size(), field);
        EXPECT_EQ(edited, expected);
        // The readers read the new text from the edited file.
        DataDocument again = DataDocument::from_bytes(edited);
        EXPECT_EQ(again.fields()[i].text, "緑ヶ丘, 東");
        doc.set_field(i, "緑ヶ丘配水区");
        EXPECT_EQ(doc.bytes(), c.bytes);
        EXPECT_THROW(doc.set_field(i, "a\"b"), std::invalid_argument);
        // A character CP932 lacks is refused there rather than saved as "?".
        if (doc.is_utf8())
            EXPECT_NO_THROW(doc.set_field(i, "緑ヶ丘🌳"));
        else
            EXPECT_THROW(doc.set_field(i, "緑ヶ丘🌳"), std::invalid_argument);
    }
}

// The water-supply example as the workbook's sheets: each sheet's tables in
// reading order, columns named by the fields with their units, a row per
// record; saving without edits keeps the file, a finding selects its cell.
TEST(DataView, TablesAreTheWorkbooksSheetsAndAFindingShowsItsCell) {
    test::TempDir dir;
    const std::filesystem::path data = dir / "PNA.DAT";
    std::filesystem::copy_file(test::example_data("water-supply"), data);
    const std::string before = test::read_bytes(data);
    DataView view;
    view.open(data);
    EXPECT_EQ(tab_names(view.sheets),
              (std::vector<QString>{u("制御"), u("需要"), u("管種・単価"), u("管網"), u("管網構成"),
                                    u("節点"), u("雑給水"), u("加減圧")}));
    // The tables of a sheet stand in reading order, each under its section's name.
    std::vector<QString> titles;
    for (QLabel* l : view.sheets->widget(2)->findChildren<QLabel*>()) titles.push_back(l->text());
    EXPECT_EQ(titles, (std::vector<QString>{u("管種名"), u("管種最小口径"), u("管種最大口径"),
                                            u("単価表")}));
    struct Table {
        DataSection section;
        int rows;
        std::vector<QString> headings;
        std::vector<QString> first_row;
    } tables[] = {
        {DataSection::ControlRecord2,
         1,
         {u("計算(m)"), u("高水(m)"), u("低水(m)"), u("ケース数"), u("雑給水の種類数"),
          u("加減圧節点数")},
         {u("0.001"), u("85"), u("80"), u("3"), u("2"), u("2")}},
        // A list read as one run: its heading numbered.
        {DataSection::Names,
         1,
         {u("事業名"), u("ケース名1"), u("ケース名2"), u("ケース名3")},
         {u("緑ヶ丘配水区"), u("平常時"), u("火災時1"), u("火災時2")}},
        {DataSection::PipeTypeMinDiameter,
         1,
         {u("最小口径1(mm)"), u("最小口径2(mm)")},
         {u("100"), u("50")}},
        {DataSection::UnitPrices,
         7,
         {u("口径(mm)"), u("単価 管種なし(円/m)"), u("単価 管種1(円/m)"), u("単価 管種2(円/m)")},
         {u("50"), u("12000"), u("0"), u("9500")}},
        // 33 records; the end record is no row.
        {DataSection::NetworkRecords,
         33,
         {u("節点"), u("後続点1"), u("後続点2"), u("後続点3"), u("口径1(mm)"), u("口径2(mm)"),
          u("口径3(mm)"), u("距離1(m)"), u("距離2(m)"), u("距離3(m)"), u("管種1"), u("管種2"),
          u("管種3"), u("入"), u("出")},
         {u("1"), u("2"), u(""), u(""), u("300"), u("0"), u("0"), u("380"), u("0"), u("0"), u("1"),
          u("0"), u("0"), u("0"), u("1")}},
        // A loop per row, as wide as the longest (5,14,15,16,27,28,29).
        {DataSection::LoopList,
         13,
         {u("節点1"), u("節点2"), u("節点3"), u("節点4"), u("節点5"), u("節点6"), u("節点7")},
         {u("1"), u("2"), u(""), u(""), u(""), u(""), u("")}},
        {DataSection::MiscPerNode,
         33,
         {u("節点"), u("数量1"), u("数量2")},
         {u("1"), u("0"), u("0")}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(section_name(t.section));
        QTableView* table = view.table(t.section);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->model()->rowCount(), t.rows);
        EXPECT_EQ(headings(table), t.headings);
        std::vector<QString> first;
        for (int c = 0; c < table->model()->columnCount(); ++c) first.push_back(cell(table, 0, c));
        EXPECT_EQ(first, t.first_row);
    }
    EXPECT_EQ(cell(view.table(DataSection::LoopList), 7, 6), u("29"));

    int asked = 0;
    view.confirm = [&asked](const QString&) { return ++asked, true; };
    EXPECT_TRUE(view.save_asking());
    EXPECT_EQ(asked, 0);  // nothing to save, nothing asked
    EXPECT_EQ(test::read_bytes(data), before);

    // A pipe without a length (node 2's second, line 43) is a finding;
    // selecting it shows the record's first cell on that line.
    ASSERT_TRUE(view.set_field(DataSection::NetworkRecords, 1, 8, u("0")));
    view.check_now();
    const int finding = finding_starting(view, u("43 行目"));
    ASSERT_GE(finding, 0);
    emit view.findings->itemClicked(view.findings->item(finding));
    QTableView* network = view.table(DataSection::NetworkRecords);
    ASSERT_EQ(view.current_table(), network);
    EXPECT_EQ(view.sheets->tabText(view.sheets->currentIndex()), u("管網"));
    EXPECT_EQ(network->currentIndex().row(), 1);
    EXPECT_EQ(network->currentIndex().column(), 0);
    EXPECT_EQ(network->model()->headerData(1, Qt::Vertical).toString(), u("行 43"));
    // A header line shows the first record after it.
    view.show_line(40);
    EXPECT_EQ(view.current_table(), network);
    EXPECT_EQ(network->currentIndex().row(), 0);

    // Typing into a cell: the findings follow before the edit is ended.
    view.show();
    const QModelIndex length = network->model()->index(2, 7);  // line 44, node 3's first pipe
    network->setCurrentIndex(length);
    network->edit(length);
    auto* editor = network->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QSignalSpy checked(&view, &DataView::checked);
    QTest::keyClicks(editor, "0");
    ASSERT_TRUE(checked.wait(2000));
    EXPECT_GE(finding_starting(view, u("44 行目")), 0);

    // Declined, the file stays as it was.
    view.confirm = [](const QString&) { return false; };
    EXPECT_FALSE(view.save_asking());
    EXPECT_EQ(test::read_bytes(data), before);
}

// Every data file the tests pin (the examples, the fixtures, the inputs the
// fuzzer once found, some of them cut short or malformed): each value the
// readers read after its section's header stands in one cell of its
// section's table, and no cell shows a field twice; what no table shows is a
// header, an end mark, a loop list's parting blank or what follows the last
// section. The view opens each without harm and saves an unedited one as it was.
TEST(DataView, EveryPinnedDataFileLaysOutEachValueOnce) {
    for (const test::PinnedData& p : test::pinned_data_files()) {
        SCOPED_TRACE(p.name);
        const DataDocument doc = DataDocument::read(p.data);
        const std::vector<DataField>& fields = doc.fields();
        std::vector<int> shown(fields.size(), 0);
        for (const SheetTables& sheet : data_sheets(doc))
            for (const SectionTable& t : sheet.tables)
                for (const std::vector<int>& row : t.cells) {
                    EXPECT_EQ(row.size(), t.headings.size()) << t.title;
                    for (int f : row) {
                        if (f < 0) continue;
                        ++shown[static_cast<size_t>(f)];
                        EXPECT_EQ(fields[static_cast<size_t>(f)].section, t.title);
                    }
                }
        std::set<std::string> past_header, ended;
        for (size_t i = 0; i < fields.size(); ++i) {
            const DataField& f = fields[i];
            EXPECT_LE(shown[i], 1) << "line " << f.line;
            DataSection s{};
            const bool section = section_of_name(f.section, s);
            const bool header = section && !past_header.count(f.section);
            if (header && f.text == "*") past_header.insert(f.section);
            if (!header && f.text == "E") ended.insert(f.section);  // the end record and after
            const bool unshown_kind = !section || header || ended.count(f.section) > 0 ||
                                      (s == DataSection::LoopList && f.text.empty());
            if (!unshown_kind) {
                EXPECT_EQ(shown[i], 1) << "line " << f.line << " " << f.section;
            }
        }
        const std::string before = test::read_bytes(p.data);
        DataView view;
        view.open(p.data);
        EXPECT_EQ(view.document().bytes(), before);
        view.confirm = [](const QString&) { return false; };
        EXPECT_TRUE(view.save_asking());  // nothing edited: nothing asked, nothing written
        EXPECT_EQ(test::read_bytes(p.data), before);
    }
}

// A record may run over lines and a list over several: a field is placed by
// its number among its section's values, and its edit goes to its own bytes.
TEST(DataView, ARecordOverTwoLinesIsOneRow) {
    std::string text = test::read_bytes(test::example_data("minimal"));
    auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("RIVERSIDE,NORMAL\n", "RIVERSIDE\nNORMAL\n");  // lines 10 and 11
    replace("1,2,3,,150,100,0,100,120,0,0,2\n", "1,2,3,,150,100,0\n100,120,0,0,2\n");  // 18, 19
    test::TempDir dir;
    const std::filesystem::path data = dir.write("PNA.DAT", text);
    DataView view;
    view.open(data);
    ASSERT_TRUE(view.document().read_error().empty()) << view.document().read_error();
    QTableView* names = view.table(DataSection::Names);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->model()->rowCount(), 1);
    EXPECT_EQ(cell(names, 0, 1), u("NORMAL"));
    QTableView* network = view.table(DataSection::NetworkRecords);
    ASSERT_NE(network, nullptr);
    ASSERT_EQ(network->model()->rowCount(), 4);
    EXPECT_EQ(heading(network, 7), u("距離1(m)"));
    EXPECT_EQ(cell(network, 0, 7), u("100"));  // the first field of line 19
    EXPECT_EQ(cell(network, 1, 0), u("2"));    // the next record, line 20
    EXPECT_EQ(cell(network, 1, 7), u("80"));

    // The finding-to-cell jump of line 19 lands on the distance.
    view.show_line(19);
    EXPECT_EQ(view.current_table(), network);
    EXPECT_EQ(network->currentIndex(), network->model()->index(0, 7));

    ASSERT_TRUE(view.set_field(DataSection::NetworkRecords, 0, 7, u("105")));
    ASSERT_TRUE(view.set_field(DataSection::Names, 0, 1, u("DRY SEASON")));
    std::string expected = text;
    expected.replace(expected.find("\n100,120"), 4, "\n105");
    expected.replace(expected.find("NORMAL"), 6, "DRY SEASON");
    view.confirm = [](const QString&) { return true; };
    ASSERT_TRUE(view.save_asking());
    EXPECT_EQ(test::read_bytes(data), expected);
}

// A workbook opens as the same sheets and tables; its findings name the sheet
// and row; saving writes the book anew after saying so, and the data read
// back from it differs from before only in the edited field. A book that
// would not read back is not written.
TEST(DataView, EditsAWorkbook) {
    test::TempDir dir;
    // Pipe 2 → 3 is marked 既設 for a design: the mark lives in the book alone.
    const std::vector<prep::PipeEnds> existing{{"2", "3"}};
    const std::filesystem::path book = example_workbook(dir, "water-supply", existing);
    const std::string data_before = workbook_data(book);
    DataView view;
    view.open(book);
    ASSERT_TRUE(view.is_workbook());
    EXPECT_EQ(tab_names(view.sheets),
              (std::vector<QString>{u("制御"), u("需要"), u("管種・単価"), u("管網"), u("管網構成"),
                                    u("節点"), u("雑給水"), u("加減圧")}));
    QTableView* network = view.table(DataSection::NetworkRecords);
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->model()->rowCount(), 33);
    EXPECT_EQ(heading(network, 4), u("口径1(mm)"));
    EXPECT_EQ(cell(network, 0, 4), u("300"));
    EXPECT_EQ(network->model()->headerData(0, Qt::Vertical).toString(), u("1"));
    EXPECT_TRUE(view.state_label->text().contains(u("書き直されます")));

    // ケース数 is counted from the ケース table's rows in a book: not edited here.
    EXPECT_EQ(cell(view.table(DataSection::ControlRecord2), 0, 3), u("3"));
    EXPECT_FALSE(view.set_field(DataSection::ControlRecord2, 0, 3, u("2")));
    EXPECT_FALSE(view.table(DataSection::ControlRecord2)->model()->index(0, 3).flags() &
                 Qt::ItemIsEditable);
    EXPECT_FALSE(view.edited());

    // The book's data made into a workbook again reads back to the same text.
    EXPECT_EQ(prep::book_of_text(data_before).read_back.data_text, data_before);

    // A finding names the sheet and row of its record: node 2's second pipe
    // without a length is on the 管網 sheet's fourth row (title, headings,
    // node 1, node 2).
    ASSERT_TRUE(view.set_field(DataSection::NetworkRecords, 1, 8, u("0")));
    view.check_now();
    EXPECT_GE(finding_starting(view, u("管網 シート 4 行: ")), 0);
    ASSERT_TRUE(view.set_field(DataSection::NetworkRecords, 1, 8, u("260")));
    EXPECT_FALSE(view.edited());

    // The pipe 1 → 2 at 200 mm, typed as 200.0 in a cell still being edited
    // when the book is saved. The question says what a save of a workbook does.
    ASSERT_TRUE(view.set_field(DataSection::NetworkRecords, 0, 4, u("200.0")));
    view.show();
    view.sheets->setCurrentIndex(3);
    network->edit(network->model()->index(0, 4));
    QString question;
    view.confirm = [&question](const QString& q) { return question = q, true; };
    ASSERT_TRUE(view.save_asking());
    EXPECT_TRUE(question.contains(u("新しく書き直されます"))) << question.toStdString();
    EXPECT_TRUE(question.contains(u("書式"))) << question.toStdString();
    EXPECT_EQ(changed_fields(data_before, workbook_data(book)),
              (std::vector<std::string>{"管網データ: 300 -> 200"}));
    EXPECT_EQ(prep::data_from_book(prep::read_xlsx(book)).existing_pipes, existing);
    // The tables show the data as the saved book reads, on the same sheet.
    EXPECT_FALSE(view.edited());
    EXPECT_EQ(cell(view.table(DataSection::NetworkRecords), 0, 4), u("200"));
    EXPECT_EQ(view.sheets->currentIndex(), 3);

    // A diameter that is no number would make a book that does not read back:
    // the save is refused and the book stays as it was.
    const std::string saved = test::read_bytes(book);
    ASSERT_TRUE(view.set_field(DataSection::NetworkRecords, 0, 4, u("abc")));
    QSignalSpy said(&view, &DataView::message);
    EXPECT_FALSE(view.save_asking());
    ASSERT_EQ(said.count(), 1);
    EXPECT_TRUE(said.at(0).at(0).toString().contains(u("口径1(mm)")))
        << said.at(0).at(0).toString().toStdString();
    EXPECT_EQ(test::read_bytes(book), saved);
}

// A book with problems shows them, each naming its sheet, row and column,
// and no tables (its data text is not usable).
TEST(DataView, AWorkbookWithProblemsShowsThem) {
    test::TempDir dir;
    prep::Book b =
        prep::book_from_data(prep::read_quietly_file(test::example_data("minimal"))).book;
    for (prep::Sheet& s : b.sheets)
        if (s.name == "管網") s.rows[2][4] = prep::Cell::of_text("φ150");
    const std::filesystem::path book = dir / "PNA.xlsx";
    prep::write_xlsx(b, book);
    DataView view;
    view.open(book);
    EXPECT_EQ(view.sheets->count(), 0);
    EXPECT_GE(finding_starting(view, u("管網 シート 3 行「口径1(mm)」")), 0);
    EXPECT_FALSE(view.edited());
}

TEST(RunComparison, OnlyWhatChangedAndEverythingOfANewCase) {
    Results before, after;
    CaseResults& b1 = before.case_results(1, "平常時");
    b1.nodes = {{"A", true, 60, 50, 10, 10}, {"B", false, 58, 40, 18, 20}};
    b1.pipes = {{1, "A", "B", 150, 110, 100, 12.5, 0.707, 3.1, 0.31}};
    CaseResults& a1 = after.case_results(1, "平常時");
    a1 = b1;
    a1.nodes[1].effective = 18.25;
    CaseResults& a2 = after.case_results(2, "火災時");
    a2.nodes = {{"A", true, 60, 50, 10, 10}};
    const std::map<int, CaseChanges> changes = compare_runs(before, after);
    ASSERT_EQ(changes.size(), 2u);
    const CaseChanges& c1 = changes.at(1);
    EXPECT_TRUE(c1.pipes.empty());
    ASSERT_EQ(c1.nodes.size(), 1u);
    EXPECT_DOUBLE_EQ(c1.nodes.at("B").effective.delta(), 0.25);
    EXPECT_FALSE(changes.at(2).nodes.at("A").effective.before);  // new in this run
    EXPECT_TRUE(compare_runs(after, after).empty());
}

TEST(MapColours, TheMapTakesTheDrawingsClasses) {
    // Heads 12.3 to 40.2 m: a fifth of the range is 5.58, the round width
    // above it 10, so the classes are 10-20, 20-30, 30-40 and 40-50 m. 25 m is
    // in the second; low heads are the drawing's red end.
    const auto classes =
        drawing::value_classes(drawing::ValueQuantity::EffectiveHead, {12.3, 25.0, 40.2});
    ASSERT_EQ(classes.classes.size(), 4u);
    EXPECT_EQ(class_colour(classes, 25.0), class_colour(classes.classes[1]));
    EXPECT_NE(class_colour(classes, 12.3), class_colour(classes, 40.2));
    EXPECT_EQ(class_colour(classes, 99.0), QColor(120, 120, 120));  // outside every class
}

}  // namespace
}  // namespace pna::gui
