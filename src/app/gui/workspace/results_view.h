// The results view: one finished run per case on the network map and in the
// tables of nodes, pipes and the pressure check, the report as text with a
// jump to each case and table, and the files the run wrote. After a second
// run the changes against the one before are shaded on the map and in the
// tables.
#pragma once

#include <QSettings>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/gui/workspace/network_map.h"
#include "app/gui/workspace/profile_view.h"
#include "app/gui/workspace/run_snapshot.h"
#include "app/gui/workspace/value_table.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;

namespace pna::gui {

// The path of the grade profile: from the source to the node of the case with
// the least margin over its minimum head, or between two nodes clicked on the map.
enum class ProfilePath { LeastFavourable, TwoNodes };

// Which rows of the pressure check the table shows.
enum class CheckFilter { All, Failed, FailedOrCaution };

class ResultsView : public QWidget {
    Q_OBJECT
  public:
    explicit ResultsView(QSettings& settings, QWidget* parent = nullptr);
    ~ResultsView() override;

    // Shows a run; the run shown until now, if any, becomes the one the
    // changes are taken against. The report text is loaded after the map and
    // the first table are up (or at once with `report_now`).
    void show_run(RunSnapshot run, bool report_now = false);
    bool has_run() const { return run_ != nullptr; }
    const RunSnapshot* run() const { return run_.get(); }
    // What changed against the run before; empty after the first run.
    const std::map<int, CaseChanges>& changes() const { return changes_; }
    bool compared() const { return compared_; }

    // The case shown, by its place in the case selector (case 1 first).
    void show_case(int index);
    void next_case();
    const CaseResults* current_case() const { return case_; }
    // Selects a node or a pipe on the map and in the tables, and shows its values.
    void select(const MapItem& item);
    // All values of a node or pipe in the case shown.
    QString describe(const MapItem& item) const;
    void set_check_filter(CheckFilter filter);
    void set_profile_path(ProfilePath path);
    // The report text loaded now (it normally loads after the view is shown).
    void load_report();

    QComboBox* case_box;
    QComboBox* colour_box;
    QCheckBox* labels_box;
    QToolButton* move_button;
    QToolButton* fit_button;
    QCheckBox* results_default_box;  // 結果を表示 is the end notice's default
    QLabel* changes_label;
    QSplitter* splitter;
    NetworkMap* map;
    QLabel* details;
    QTabWidget* tabs;
    QTableView* node_table;
    QTableView* pipe_table;
    QTableView* check_table;
    QComboBox* check_filter;
    QComboBox* profile_path;
    ProfileView* profile;
    QPlainTextEdit* report_text;
    QComboBox* report_jump;
    QPushButton* open_report;
    QPushButton* open_pdf;
    QPushButton* open_workbook;
    QPushButton* open_drawing;

    ValueTableModel* node_model;
    ValueTableModel* pipe_model;
    ValueTableModel* check_model;

    // Opens a file of the run with the desktop's program; tests replace it.
    std::function<bool(const QUrl&)> open_url;

    // The setting that makes 結果を表示 the end notice's default button.
    static const char* const kDefaultKey;

  signals:
    // Something to tell in the window's status bar.
    void message(const QString& text);

  private:
    void fill_tables();
    void show_files();
    void write_side_file(const QString& node);
    void select_row(QTableView* view, ValueTableModel* model, const std::string& key);
    void table_clicked(const QModelIndex& index);
    void update_profile();

    QSettings& settings_;
    std::unique_ptr<RunSnapshot> run_;
    std::map<int, CaseChanges> changes_;
    bool compared_ = false;
    const CaseResults* case_ = nullptr;
    std::vector<const CaseResults*> cases_;
    CategoryFilter* check_proxy_;
    bool report_loaded_ = false;
    std::vector<std::string> picked_;  // nodes clicked for the two-node profile
};

}  // namespace pna::gui
