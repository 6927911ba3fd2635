// The main window. Its menu chooses the data file, starts the calculation,
// sets up the printed report and shows the version dialog; the label
// "実行状況" names the data file; the list progress_view shows the progress
// list of the run.
#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <QSettings>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/run_setup.h"
#include "app/gui/design_dialog.h"
#include "io/console.h"
#include "io/progress_list.h"
#include "model/run.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;

class QTabWidget;

namespace pna::gui {
class DataView;
class ResultsSettings;
class ResultsView;
class QuestionDialog;
}  // namespace pna::gui

namespace pna::optimise {
struct DesignOutcome;
}

namespace pna::gui {

// The progress list of the run as a list model. While a run lives it shows
// the engine's own list; afterwards a copy of its last state.
class ProgressModel : public QAbstractListModel {
  public:
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void attach(const ProgressList* list);
    void detach();   // keeps the last state of the attached list
    void refresh();  // the attached list has changed

  private:
    ProgressList own_;
    const ProgressList* list_ = &own_;
};

// The list view: one row per line at the font's height, as many as fit,
// scrolled so that the newest line is at the bottom. It can be scrolled by
// the user at any time, also while a question waits.
class ProgressView : public QListView {
  public:
    explicit ProgressView(QWidget* parent) : QListView(parent) {}
    int row_height() const;
    // Rows that fit in the view without scrolling.
    int rows_in_view() const;
    void show_newest();
};

class MainWindow;

// The window's console: progress lines go to progress_view as they are
// written, questions to the question dialog. The run stays on the window's
// thread; the list is repainted at most every few hundredths of a second and
// always before a dialog, so long runs are not slowed by painting.
class WindowConsole : public Console {
  public:
    explicit WindowConsole(MainWindow& window) : window_(window) {}
    // The run's output channel, where the diagnostic goes as a progress line.
    void attach(OutputChannel* out) { out_ = out; }
    void line_added(const ProgressList& list, const std::string& text) override;
    Answer ask(const std::string& message, DialogKind kind, const std::string& caption) override;
    void diagnostic(const std::string& text) override;
    void process_events() override;

    // Every progress line of the run, also those the list no longer holds.
    const std::vector<std::string>& all_lines() const { return all_lines_; }

  private:
    MainWindow& window_;
    OutputChannel* out_ = nullptr;
    QElapsedTimer since_paint_;
    std::string pending_diagnostic_;
    std::vector<std::string> all_lines_;
};

// The data file named on the command line (pna-gui FILE, as a file manager's
// "open with" starts it): the first argument that is not an option, or the
// first after "--"; made absolute. Empty when there is none.
QString data_file_argument(const QStringList& arguments);

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Without `settings` the user's settings of the program are used.
    explicit MainWindow(QWidget* parent = nullptr, std::unique_ptr<QSettings> settings = nullptr);
    ~MainWindow() override;

    const std::string& data_path() const { return data_path_; }
    void set_data_path(const std::string& path);  // as File > open does
    // Opens a data file as File > open does and remembers it among the recent files.
    void open_path(const QString& path);

    // Where the report of the next run goes: beside the data file, named
    // 出力結果.txt or, with the setting, after the data file.
    std::string report_path() const;
    // The file that keeps the progress list of a run, beside the report.
    std::string progress_record_path() const;
    // What the run reads and writes, as both front ends set a run up.
    app::RunSetup run_setup() const;

    QLabel* status_label;
    ProgressView* progress_view;
    QMenu* file_menu;
    QAction* open_action;
    QMenu* recent_menu;
    QAction* print_setup_action;
    QAction* binding_action;
    QAction* exit_action;
    QMenu* run_menu;
    QAction* start_action;
    QAction* design_action;  // 口径の最適化
    QAction* yes_to_all_action;
    QAction* report_per_file_action;
    ResultsSettings* results_settings;  // the results outputs of the 実行 menu
    QMenu* help_menu;
    QAction* about_action;

    // While a design searches: its progress line and the button that ends it
    // with the best design found so far.
    QWidget* design_panel;
    QLabel* design_line;
    QPushButton* design_stop_button;

    // The workspace: once the end notice's 結果を表示 is chosen, the window
    // keeps the run's results on screen beside its progress list and the
    // data file's tables, and runs again in place. Null until then.
    QTabWidget* workspace_tabs = nullptr;
    ResultsView* results_view = nullptr;
    DataView* data_view = nullptr;
    QMenu* workspace_menu = nullptr;
    QAction* rerun_action = nullptr;      // 再計算
    QAction* save_action = nullptr;       // 保存
    QAction* next_case_action = nullptr;  // 次のケース
    bool in_workspace() const { return workspace_tabs != nullptr; }
    // Opens the workspace (as 結果を表示 does after a run), without results
    // until a run ends.
    void enter_workspace();
    // The exit status the program ends with when the workspace is closed:
    // that of the last run.
    int last_status() const { return last_status_; }

    ProgressModel& progress_model() { return model_; }
    // The diagnostic of the last error exit.
    const QString& last_diagnostic() const { return diagnostic_; }
    // The question dialog waiting for its answer, if any.
    QuestionDialog* open_question() const { return question_; }
    QPrinter& printer() { return *printer_; }
    double binding_mm() const;
    void set_binding_mm(double mm);

    // Shows the printed report before it goes to the printer; tests replace it.
    std::function<std::string(const std::function<bool(QPrinter&)>& paint)> preview;
    // Shows why a run cannot start (its files clash); tests replace the
    // message box.
    std::function<void(const QString&)> refusal_notice;
    // Shows why a design ended without a designed file (criteria no design
    // meets, a file it cannot read or write); tests replace the message box.
    std::function<void(const QString&)> design_notice;

  signals:
    // The run is over; the program ends with exit_status (0 normal end,
    // 1 error, 2 stopped by いいえ).
    void runEnded(int exit_status);

  public slots:
    void open_data_file();
    void exit_program();
    void start_run();
    // 口径の最適化: asks for the designed file and the search's limits,
    // searches on a worker thread while the window stays live, writes the
    // designed data file and runs it as start_run does.
    void start_design();
    void show_about();
    void page_setup();
    void edit_binding();
    // 再計算: saves the edited data (asking first), then runs it in place.
    void run_again();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    friend class WindowConsole;
    void show_progress();  // brings progress_view up to date with the model
    // The run of the data file; a design's report lines go first into its
    // progress list and its sheet into the results.
    void run_data(const std::vector<std::string>& design_lines,
                  const optimise::DesignOutcome* design);
    std::string report_path_of(const std::string& data) const;
    std::string progress_record_path_of(const std::string& data) const;
    app::RunSetup run_setup_of(const std::string& data) const;
    void warn(const QString& why, const QString& caption,
              const std::function<void(const QString&)>& notice);
    void refuse(const QString& why);
    // What 口径の最適化 was asked, once the designed file may be written.
    struct DesignPlan {
        DesignChoice choice;
        bool replace = false;  // the designed file exists and may be replaced
    };
    std::optional<DesignPlan> ask_design();
    void tell_design_failure(const QString& why);
    Answer ask(const QString& message, DialogKind kind, const QString& caption);
    void place_question(QuestionDialog& box);
    void set_run_commands_enabled(bool on);
    void remember_recent(const QString& path);
    void show_recent();
    std::string show_preview(const std::function<bool(QPrinter&)>& paint);
    bool files_allow_run();
    void save_progress_record(const std::vector<std::string>& lines);
    void save_layout();

    std::string data_path_ = "PNA.DAT";
    ProgressModel model_;
    bool running_ = false;
    bool closing_ = false;
    QString diagnostic_;
    QuestionDialog* question_ = nullptr;
    bool results_wanted_ = false;  // the end notice was answered with 結果を表示
    int last_status_ = 0;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<QPrinter> printer_;
    std::atomic<bool> design_stop_{false};
};

}  // namespace pna::gui
