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

#include "app/gui/main_window.h"
#include "app/gui/question_dialog.h"
#include "app/gui/results_settings.h"
#include "app/gui/workspace/data_document.h"
#include "app/gui/workspace/data_view.h"
#include "app/gui/workspace/map_colours.h"
#include "app/gui/workspace/results_view.h"
#include "app/gui/workspace/run_snapshot.h"
#include "drawing/layout.h"
#include "drawing/profile.h"
#include "io/text.h"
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

TEST(Workspace, RunSelectFilterEditRunAgainAndSeeTheChange) {
    test::TempDir dir;
    const std::filesystem::path data = dir / "PNA.DAT";
    std::filesystem::copy_file(test::example_data("water-supply"), data);
    const std::string original = test::read_bytes(data);

    MainWindow w(nullptr, std::make_unique<QSettings>(
                              QString::fromStdString((dir / "settings.ini").string()),
                              QSettings::IniFormat));
    w.open_path(QString::fromStdString(data.string()));
    w.resize(1400, 900);
    w.show();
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
    ASSERT_TRUE(data_view.set_field("管網データ", 42, 4, u("200")));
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
    MainWindow w(nullptr, std::make_unique<QSettings>(
                              QString::fromStdString((dir / "settings.ini").string()),
                              QSettings::IniFormat));
    w.open_path(QString::fromStdString(data.string()));
    w.resize(1200, 800);
    w.show();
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

TEST(DataView, SavingWithoutEditsKeepsTheFileAndAFindingShowsItsLine) {
    test::TempDir dir;
    const std::filesystem::path data = dir / "PNA.DAT";
    std::filesystem::copy_file(test::example_data("water-supply"), data);
    const std::string before = test::read_bytes(data);
    DataView view;
    view.open(data);
    int asked = 0;
    view.confirm = [&asked](const QString&) { return ++asked, true; };
    EXPECT_TRUE(view.save_asking());
    EXPECT_EQ(asked, 0);  // nothing to save, nothing asked
    EXPECT_EQ(test::read_bytes(data), before);
    // A pipe without a length is a finding; selecting it shows its line.
    ASSERT_TRUE(view.set_field("管網データ", 43, 7, u("0")));
    view.check_now();
    int finding = -1;
    for (int i = 0; i < view.findings->count(); ++i)
        if (view.findings->item(i)->text().startsWith(u("43 行目"))) finding = i;
    ASSERT_GE(finding, 0);
    view.show_line(43);
    auto* table = qobject_cast<QTableView*>(view.sheets->currentWidget());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->objectName(), u("管網データ"));
    EXPECT_EQ(table->model()->headerData(table->currentIndex().row(), Qt::Vertical).toString(),
              u("行 43"));
    // Typing into a cell: the findings follow before the edit is ended.
    view.show();
    const int row = table->model()->headerData(0, Qt::Vertical).toString() == u("行 40") ? 4 : -1;
    ASSERT_EQ(row, 4);  // line 44, node 3's record
    const QModelIndex length = table->model()->index(row, 7);
    table->setCurrentIndex(length);
    table->edit(length);
    auto* editor = table->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QSignalSpy checked(&view, &DataView::checked);
    QTest::keyClicks(editor, "0");
    ASSERT_TRUE(checked.wait(2000));
    bool typed_finding = false;
    for (int i = 0; i < view.findings->count(); ++i)
        typed_finding = typed_finding || view.findings->item(i)->text().startsWith(u("44 行目"));
    EXPECT_TRUE(typed_finding);

    // Declined, the file stays as it was.
    view.confirm = [](const QString&) { return false; };
    EXPECT_FALSE(view.save_asking());
    EXPECT_EQ(test::read_bytes(data), before);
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
