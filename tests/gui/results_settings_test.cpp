// The results settings of the 実行 menu are remembered between runs and become
// the request of the next run.
#include "app/gui/results_settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QWidget>
#include <filesystem>

#include "support/files.h"
#include "support/scripted_console.h"

namespace pna::gui {
namespace {

std::unique_ptr<QSettings> settings_in(const test::TempDir& dir) {
    return std::make_unique<QSettings>(QString::fromStdString((dir / "pna.ini").string()),
                                       QSettings::IniFormat);
}

TEST(ResultsSettings, RememberedBetweenRuns) {
    test::TempDir dir;
    {
        QWidget window;
        QMenu menu;
        ResultsSettings s(&menu, &window, settings_in(dir));
        EXPECT_FALSE(s.request().any());
        s.set_xlsx(QStringLiteral("/tmp/結果.xlsx"));
        s.set_check(true);
        s.set_drawing(QStringLiteral("/tmp/管網図.pdf"));
        LimitOverrides l;
        l.min_pressure = 0.2;
        l.fire_min_pressure = 0.15;
        l.velocity_rule = VelocityRule::Criterion;
        s.set_limits(l);
        EXPECT_TRUE(s.xlsx_action->isChecked());
        EXPECT_FALSE(s.csv_action->isChecked());
    }
    QWidget window;
    QMenu menu;
    ResultsSettings again(&menu, &window, settings_in(dir));
    const ResultsRequest r = again.request();
    EXPECT_EQ(r.xlsx.string(), "/tmp/結果.xlsx");
    EXPECT_TRUE(r.csv_dir.empty());
    EXPECT_TRUE(r.pressure_check);
    EXPECT_EQ(r.drawing.string(), "/tmp/管網図.pdf");
    EXPECT_TRUE(again.drawing_action->isChecked());
    EXPECT_EQ(r.limits.min_pressure, 0.2);
    EXPECT_EQ(r.limits.fire_min_pressure, 0.15);
    EXPECT_EQ(r.limits.velocity_rule, VelocityRule::Criterion);
    EXPECT_FALSE(r.limits.max_velocity.has_value());
    EXPECT_TRUE(again.xlsx_action->isChecked());
    EXPECT_TRUE(again.check_action->isChecked());
}

// The drawing's colouring and the named profile paths: set in the dialog,
// remembered, and in the next run's request; a line that is not a path keeps
// the dialog open.
TEST(DrawingDialog, ColouringAndNamedProfilesReachTheRequest) {
    drawing::Colouring none;
    DrawingDialog d(none, {}, nullptr);
    EXPECT_EQ(d.colouring(), none);
    EXPECT_EQ(d.paths(), (std::vector<std::vector<std::string>>{}));
    d.node_colour->setCurrentIndex(1);
    d.pipe_colour->setCurrentIndex(2);
    d.profiles->setPlainText(QStringLiteral("1, 45 ,12\n\n配水池,N7\n"));
    const drawing::Colouring chosen{drawing::NodeColouring::EffectiveHead,
                                    drawing::PipeColouring::Gradient};
    EXPECT_EQ(d.colouring(), chosen);
    const std::vector<std::vector<std::string>> paths{{"1", "45", "12"}, {"配水池", "N7"}};
    EXPECT_EQ(d.paths(), paths);
    d.profiles->setPlainText(QStringLiteral("1,2\n3\n"));
    QString mistake;
    EXPECT_FALSE(d.paths(&mistake).has_value());
    EXPECT_TRUE(mistake.startsWith(QStringLiteral("2 行目の 3 "))) << mistake.toStdString();

    test::TempDir dir;
    {
        QWidget window;
        QMenu menu;
        ResultsSettings s(&menu, &window, settings_in(dir));
        s.set_drawing_settings(chosen, paths);
    }
    QWidget window;
    QMenu menu;
    ResultsSettings again(&menu, &window, settings_in(dir));
    EXPECT_EQ(again.request().colouring, chosen);
    EXPECT_EQ(again.request().profile_paths, paths);
    DrawingDialog shown(again.request().colouring, again.request().profile_paths, nullptr);
    EXPECT_EQ(shown.pipe_colour->currentIndex(), 2);
    EXPECT_EQ(shown.paths(), paths);
}

TEST(LimitsDialog, ShowsHeadsAndGivesOverridesOnlyWhenChecked) {
    LimitOverrides none;
    LimitsDialog d(none, nullptr);
    EXPECT_FALSE(d.own_limits->isChecked());
    EXPECT_FALSE(d.limits().min_pressure.has_value());
    EXPECT_FALSE(d.limits().velocity_rule.has_value());
    d.own_limits->setChecked(true);
    d.max_velocity->setValue(2.5);
    EXPECT_EQ(d.limits().max_velocity, 2.5);
    // The water-supply defaults: 0.15 MPa, and 0 MPa (a positive pressure)
    // while hydrants flow; the velocity range stays a caution until checked.
    EXPECT_EQ(d.limits().min_pressure, 0.15);
    EXPECT_EQ(d.limits().fire_min_pressure, 0.0);
    EXPECT_EQ(d.limits().velocity_rule, VelocityRule::Guide);
    d.velocity_criterion->setChecked(true);
    d.fire_min_pressure->setValue(0.15);
    EXPECT_EQ(d.limits().velocity_rule, VelocityRule::Criterion);
    EXPECT_EQ(d.limits().fire_min_pressure, 0.15);
}

// A destination chosen inside the data file's folder belongs to the project:
// the next project's outputs go beside the next project's data. One chosen in
// another folder stays there; one whose folder is gone is asked for again
// before the run, and a cancel keeps the run from starting.
TEST(ResultsSettings, DestinationsBelongToTheProject) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    for (const char* f : {"a", "b", "elsewhere", "gone"}) fs::create_directory(dir / f);
    QWidget window;
    QMenu menu;
    ResultsSettings s(&menu, &window, settings_in(dir));
    auto q = [](const fs::path& p) { return QString::fromStdString(p.string()); };
    s.set_data_file(dir / "a" / "PNA.DAT");
    s.set_xlsx(q(dir / "a" / "計算結果.xlsx"));
    s.set_csv_dir(q(dir / "a" / "csv"));
    s.set_drawing(q(dir / "elsewhere" / "管網図.pdf"));
    EXPECT_TRUE(s.xlsx_action->text().endsWith(QStringLiteral("計算結果.xlsx")))
        << s.xlsx_action->text().toStdString();

    s.set_data_file(dir / "b" / "PNA.DAT");
    ResultsRequest r = s.request();
    EXPECT_EQ(r.xlsx, dir / "b" / "計算結果.xlsx");
    EXPECT_EQ(r.csv_dir, dir / "b" / "csv");
    EXPECT_EQ(r.drawing, dir / "elsewhere" / "管網図.pdf");

    int asked = 0;
    s.ask = [&](ResultsOutput) {
        ++asked;
        return QString();
    };
    EXPECT_TRUE(s.confirm_destinations());
    EXPECT_EQ(asked, 0);
    s.set_drawing(q(dir / "gone" / "管網図.pdf"));
    fs::remove(dir / "gone");
    EXPECT_FALSE(s.confirm_destinations());
    EXPECT_EQ(asked, 1);
    s.ask = [&](ResultsOutput output) {
        EXPECT_EQ(output, ResultsOutput::Drawing);
        return q(dir / "b" / "図.svg");
    };
    EXPECT_TRUE(s.confirm_destinations());
    EXPECT_EQ(s.request().drawing, dir / "b" / "図.svg");
}

}  // namespace
}  // namespace pna::gui
