// The results settings of the 実行 menu: the workbook, the CSV folder, the
// pressure check and its limits, the drawing, remembered between runs (QSettings).
#pragma once

#include <QDialog>
#include <QObject>
#include <QSettings>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/results_outputs.h"

class QAction;
class QDoubleSpinBox;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QLabel;
class QMenu;
class QWidget;

namespace pna::gui {

// The limits dialog: the minimum dynamic pressure of the cases without and
// with hydrant flow and the maximum static pressure in MPa (with their heads
// in m beside them), the velocity range and whether it is a criterion, with
// where the defaults come from; unchecked, the project's defaults apply.
class LimitsDialog : public QDialog {
    Q_OBJECT
  public:
    LimitsDialog(const LimitOverrides& current, QWidget* parent);
    LimitOverrides limits() const;

    QCheckBox* own_limits;
    QDoubleSpinBox* min_pressure;
    QDoubleSpinBox* fire_min_pressure;
    QDoubleSpinBox* max_pressure;
    QDoubleSpinBox* min_velocity;
    QDoubleSpinBox* max_velocity;
    QCheckBox* velocity_criterion;

  private:
    QLabel* min_head_;
    QLabel* fire_min_head_;
    QLabel* max_head_;
    void update_heads();
};

// The drawing's settings: what the network sheets' nodes and pipes are
// coloured by, and the paths the user names for a grade profile each (one
// path a line, node names separated by commas).
class DrawingDialog : public QDialog {
    Q_OBJECT
  public:
    DrawingDialog(const drawing::Colouring& colouring,
                  const std::vector<std::vector<std::string>>& paths, QWidget* parent);
    drawing::Colouring colouring() const;
    // The paths as given; nothing when a line is not two node names or more
    // (`mistake` then says which).
    std::optional<std::vector<std::vector<std::string>>> paths(QString* mistake = nullptr) const;

    QComboBox* node_colour;
    QComboBox* pipe_colour;
    QPlainTextEdit* profiles;

    void accept() override;
};

// The outputs whose destination the user chooses.
enum class ResultsOutput { Workbook, CsvFolder, Drawing };

// The destinations belong to the project: a file or folder chosen inside the
// data file's folder is remembered relative to it (like the report), so the
// next project's outputs go beside the next project's data; one chosen in
// another folder is kept where it is, since that was chosen on purpose.
class ResultsSettings : public QObject {
    Q_OBJECT
  public:
    // Adds its commands to `menu`. Without `settings` the user's settings of
    // the program are used.
    ResultsSettings(QMenu* menu, QWidget* window, std::unique_ptr<QSettings> settings = nullptr);
    ~ResultsSettings() override;

    // The data file whose folder relative destinations are resolved against.
    void set_data_file(const std::filesystem::path& data_file);

    // What the next run is to produce, with every destination resolved.
    ResultsRequest request() const;

    // Before a run: a destination whose folder no longer exists is asked for
    // again. False when the user cancels (the run does not start).
    bool confirm_destinations();

    // Asks for a destination (the file dialogs); an empty text is a cancel.
    // Tests put their own answer here.
    std::function<QString(ResultsOutput)> ask;

    QAction* xlsx_action;
    QAction* csv_action;
    QAction* check_action;
    QAction* limits_action;
    QAction* drawing_action;
    QAction* drawing_settings_action;

    // Sets and remembers (as the commands do after their file dialogs).
    void set_xlsx(const QString& file);
    void set_csv_dir(const QString& folder);
    void set_check(bool on);
    void set_drawing(const QString& file);
    void set_limits(const LimitOverrides& limits);
    void set_drawing_settings(const drawing::Colouring& colouring,
                              const std::vector<std::vector<std::string>>& paths);

  private:
    QWidget* window_;
    std::unique_ptr<QSettings> settings_;
    std::filesystem::path data_folder_ = ".";
    QString remembered(const QString& chosen) const;
    std::filesystem::path resolved(const char* key) const;
    QString ask_with_dialog(ResultsOutput output);
    void choose_xlsx(bool checked);
    void choose_csv(bool checked);
    void choose_drawing(bool checked);
    void edit_limits();
    void edit_drawing_settings();
    void show_state();
};

}  // namespace pna::gui
