// 実行 > 口径の最適化: a design searched while the window stays live, proved
// by a run of the designed data file; a stop keeps the best design found;
// criteria no design meets are named.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <regex>

#include "app/gui/design_dialog.h"
#include "app/gui/main_window.h"
#include "app/gui/question_dialog.h"
#include "app/gui/results_settings.h"
#include "gui/next_modal.h"
#include "support/design_data.h"
#include "support/files.h"
#include "support/golden.h"

namespace pna::gui {
namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

using test::on_next_modal;

// The criteria of the window's runs for one test; the settings are the
// user's, so they are put back afterwards.
class Criteria {
  public:
    Criteria(MainWindow& w, double min_pressure_mpa) : w_(w) {
        LimitOverrides o;
        o.min_pressure = min_pressure_mpa;
        w.results_settings->set_limits(o);
    }
    ~Criteria() { w_.results_settings->set_limits({}); }

  private:
    MainWindow& w_;
};

// The dialog answered with a time limit, the rest as offered.
void answer_design_dialog(double seconds, std::filesystem::path* offered = nullptr) {
    on_next_modal<DesignDialog>([seconds, offered](DesignDialog* d) {
        if (offered) *offered = d->output_edit->text().toStdString();
        d->time_limit->setValue(seconds);
        d->ok_button->click();
    });
}

// Every question of the run answered with its first button.
class Answerer {
  public:
    explicit Answerer(MainWindow& w) {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [&w] {
            QuestionDialog* box = w.open_question();
            if (box && box->isVisible() && !box->answer()) box->first_button->click();
        });
        timer_.start();
    }

  private:
    QTimer timer_;
};

// The whole progress of the run as the window keeps it beside the report.
std::string progress_record(const std::filesystem::path& folder) {
    std::string all;
    for (const std::string& l : test::report_lines(test::read_bytes(folder / "実行状況.txt")))
        all += l + "\n";
    return all;
}

// The cost of the design report and the cost statement of the report.
void expect_report_prices_the_design(const std::string& progress,
                                     const std::filesystem::path& report) {
    std::smatch designed, statement;
    ASSERT_TRUE(std::regex_search(progress, designed, std::regex("工事費  設計 +([0-9,]+) 円")))
        << progress;
    std::string cost_line;
    for (const std::string& line : test::report_lines(test::read_bytes(report)))
        if (line.find("工事費（概算金額）") != std::string::npos) cost_line = line;
    ASSERT_TRUE(std::regex_search(cost_line, statement, std::regex("([0-9,]+)$"))) << cost_line;
    EXPECT_EQ(statement[1].str(), designed[1].str());
}

TEST(DesignWindow, DesignsFromTheMenuWritesTheFileAndProvesItByARun) {
    test::TempDir dir;
    const auto data = dir.write("triangle.dat", test::triangle_design_data());
    MainWindow w;
    const Criteria criteria(w, 0.39227);  // 40 m: some designs fail
    w.open_path(QString::fromStdString(data.string()));
    w.show();
    QSignalSpy ended(&w, &MainWindow::runEnded);
    std::filesystem::path offered;
    answer_design_dialog(20, &offered);
    const Answerer answerer(w);
    w.design_action->trigger();

    const std::filesystem::path designed = dir / "triangle_設計.dat";
    EXPECT_EQ(offered, designed);
    ASSERT_TRUE(std::filesystem::exists(designed));
    EXPECT_EQ(w.data_path(), designed.string());
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
    // The design report heads the run's progress, and the run of the designed
    // file passes its pressure check at the report's cost.
    const std::string progress = progress_record(dir.path());
    EXPECT_NE(progress.find("収束"), std::string::npos) << progress;
    EXPECT_NE(progress.find("設計データファイル: " + designed.string()), std::string::npos);
    EXPECT_NE(progress.find("判定 可"), std::string::npos) << progress;
    expect_report_prices_the_design(progress, dir / "出力結果.txt");
    // The input is untouched.
    EXPECT_EQ(test::read_bytes(data), test::triangle_design_data());
}

TEST(DesignWindow, StopKeepsTheBestDesignFound) {
    test::TempDir dir;
    const auto data = dir / "two_loop.dat";
    std::filesystem::copy_file(test::fixture_file("design/two_loop.dat"), data);
    MainWindow w;
    const Criteria criteria(w, 0.2941995);  // 30 m of head
    w.open_path(QString::fromStdString(data.string()));
    w.show();
    QSignalSpy ended(&w, &MainWindow::runEnded);
    answer_design_dialog(600);
    const Answerer answerer(w);
    // 中止 as soon as a passing design is known; the window is live meanwhile.
    bool panel_shown = false;
    QTimer stopper;
    stopper.setInterval(5);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        panel_shown = panel_shown || w.design_panel->isVisible();
        if (w.design_line->text().contains(u(" 円")) && w.design_stop_button->isEnabled())
            w.design_stop_button->click();
    });
    stopper.start();
    w.design_action->trigger();
    stopper.stop();

    EXPECT_TRUE(panel_shown);
    EXPECT_FALSE(w.design_panel->isVisible());
    ASSERT_TRUE(std::filesystem::exists(dir / "two_loop_設計.dat"));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
    const std::string progress = progress_record(dir.path());
    EXPECT_NE(progress.find("中断 (それまでの最良の設計)"), std::string::npos) << progress;
    EXPECT_NE(progress.find("判定 可"), std::string::npos) << progress;
    expect_report_prices_the_design(progress, dir / "出力結果.txt");
}

TEST(DesignWindow, CriteriaNoDesignMeetsAreNamedAndNothingIsWritten) {
    test::TempDir dir;
    const auto data = dir.write("triangle.dat", test::triangle_design_data());
    MainWindow w;
    const Criteria criteria(w, 0.49);  // 49.966 m under a source at 50 m
    w.open_path(QString::fromStdString(data.string()));
    w.show();
    QSignalSpy ended(&w, &MainWindow::runEnded);
    QString told;
    w.design_notice = [&told](const QString& why) { told = why; };
    answer_design_dialog(20);
    w.design_action->trigger();

    EXPECT_TRUE(told.contains(u("ケース 1 DESIGN"))) << told.toStdString();
    EXPECT_TRUE(told.contains(u("節点 "))) << told.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir / "triangle_設計.dat"));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(w.data_path(), data.string());
    EXPECT_TRUE(w.design_action->isEnabled());
    EXPECT_TRUE(w.start_action->isEnabled());
}

TEST(DesignWindow, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    test::TempDir dir;
    const auto data = dir.write("triangle.dat", test::triangle_design_data());
    const auto taken = dir.write("triangle_設計.dat", "x");
    MainWindow w;
    w.open_path(QString::fromStdString(data.string()));
    w.show();
    QSignalSpy ended(&w, &MainWindow::runEnded);
    QString asked;
    answer_design_dialog(20);
    on_next_modal<QuestionDialog>([&asked](QuestionDialog* box) {
        asked = box->message_label->text();
        box->second_button->click();  // いいえ
    });
    w.design_action->trigger();
    EXPECT_TRUE(asked.contains(u("すでにあります"))) << asked.toStdString();
    EXPECT_EQ(test::read_bytes(taken), "x");
    EXPECT_EQ(ended.count(), 0);

    // Nor is the input ever the designed file.
    QString refused;
    w.refusal_notice = [&refused](const QString& why) { refused = why; };
    on_next_modal<DesignDialog>([&data](DesignDialog* d) {
        d->output_edit->setText(QString::fromStdString(data.string()));
        d->ok_button->click();
    });
    w.design_action->trigger();
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_EQ(test::read_bytes(data), test::triangle_design_data());
}

// The dialog takes no answer it cannot use: it says why and stays open.
TEST(DesignWindow, DialogRefusesAnswersItCannotUse) {
    const struct {
        const char* output;
        const char* existing;
        double min_mm, max_mm;
        const char* says;  // nullptr: accepted
    } cases[] = {
        {"d.dat", " 1-2 , 3-4 ", 0, 0, nullptr},
        {"d.dat", "", 100, 100, nullptr},
        {"", "", 0, 0, "名前"},
        {"d.dat", "12", 0, 0, "節点名-節点名"},
        {"d.dat", "1-2,", 0, 0, "節点名-節点名"},
        {"d.dat", "", 200, 100, "最小口径が最大口径より大きく"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        DesignDialog d("x.dat", nullptr);
        d.output_edit->setText(u(c.output));
        d.existing_edit->setText(u(c.existing));
        d.min_diameter->setValue(c.min_mm);
        d.max_diameter->setValue(c.max_mm);
        d.show();
        d.ok_button->click();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.says == nullptr);
        if (c.says) {
            EXPECT_TRUE(d.mistake_label->text().contains(u(c.says)))
                << d.mistake_label->text().toStdString();
        }
    }
    DesignDialog d("x.dat", nullptr);
    d.existing_edit->setText(u(" 1-2 , 3-4 "));
    d.min_diameter->setValue(75);
    EXPECT_EQ(d.choice().existing, (std::vector<std::string>{"1-2", "3-4"}));
    EXPECT_EQ(d.choice().bounds.min_mm, 75);
    EXPECT_EQ(d.choice().bounds.max_mm, 0);  // none
    EXPECT_EQ(d.choice().time_limit, 60);

    // 参照... offers the kind of file the design writes: a workbook's design
    // is a workbook.
    for (const char* output : {"x.dat", "x.xlsx"}) {
        DesignDialog b(output, nullptr);
        b.show();
        QString offered;
        on_next_modal<QFileDialog>([&offered](QFileDialog* f) {
            offered = f->selectedNameFilter();
            f->reject();
        });
        b.browse_button->click();
        EXPECT_EQ(offered, u(std::string(output).ends_with(".xlsx") ? "ワークブック (*.xlsx)"
                                                                    : "データ ファイル (*.dat)"));
        EXPECT_EQ(b.output_edit->text(), u(output));  // cancelled: as it was
    }
}

}  // namespace
}  // namespace pna::gui
