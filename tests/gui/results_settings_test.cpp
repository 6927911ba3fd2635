// The results settings of the 実行 menu are remembered between runs and become
// the request of the next run.
#include "app/gui/results_settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QSettings>
#include <QWidget>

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
    EXPECT_FALSE(r.limits.max_velocity.has_value());
    EXPECT_TRUE(again.xlsx_action->isChecked());
    EXPECT_TRUE(again.check_action->isChecked());
}

TEST(LimitsDialog, ShowsHeadsAndGivesOverridesOnlyWhenChecked) {
    LimitOverrides none;
    LimitsDialog d(none, nullptr);
    EXPECT_FALSE(d.own_limits->isChecked());
    EXPECT_FALSE(d.limits().min_pressure.has_value());
    d.own_limits->setChecked(true);
    d.max_velocity->setValue(2.5);
    EXPECT_EQ(d.limits().max_velocity, 2.5);
    EXPECT_EQ(d.limits().min_pressure, 0.15);
}

}  // namespace
}  // namespace pna::gui
