// The main window. Its menu chooses the data file, starts the
// calculation and shows the version dialog; the label "実行状況" names the
// data file; the list progress_view shows the progress list of the run.
#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <string>

#include "io/console.h"
#include "io/progress_list.h"
#include "model/run.h"

class QAction;
class QLabel;
class QMenu;

namespace pna::gui {
class ResultsSettings;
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
    int first_visible() const { return list_->first_visible(); }

  private:
    ProgressList own_;
    const ProgressList* list_ = &own_;
};

// The list view: 24 rows fill the view, scrolled to the model's first
// visible line.
class ProgressView : public QListView {
  public:
    explicit ProgressView(QWidget* parent) : QListView(parent) {}
    int row_height() const { return row_height_; }
    void show_from(int first_visible);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    int row_height_ = 20;
    friend class RowDelegate;
};

class MainWindow;

// The window's console: progress lines go to progress_view as they are written,
// questions to the question dialog. The run stays on the window's thread; the list is
// repainted at most every few hundredths of a second and always before a
// dialog, so long runs are not slowed by painting.
class WindowConsole : public Console {
  public:
    explicit WindowConsole(MainWindow& window) : window_(window) {}
    void line_added(const ProgressList& list, const std::string& text) override;
    Answer ask(const std::string& message, DialogKind kind, const std::string& caption) override;
    void diagnostic(const std::string& text) override;
    void process_events() override;

  private:
    MainWindow& window_;
    QElapsedTimer since_paint_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);

    const std::string& data_path() const { return data_path_; }
    void set_data_path(const std::string& path);  // as File > open does

    QLabel* status_label;
    ProgressView* progress_view;
    QMenu* file_menu;
    QAction* open_action;
    QAction* print_setup_action;
    QAction* exit_action;
    QMenu* run_menu;
    QAction* start_action;
    ResultsSettings* results_settings;  // the results outputs of the 実行 menu
    QMenu* help_menu;
    QAction* about_action;

    ProgressModel& progress_model() { return model_; }
    // The diagnostic of the last error exit, shown under the list.
    const QString& last_diagnostic() const { return diagnostic_; }

  signals:
    // The run is over; the program ends with exit_status (0 normal end,
    // 1 error, 2 stopped by いいえ).
    void runEnded(int exit_status);

  public slots:
    void open_data_file();
    void exit_program();
    void start_run();
    void show_about();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    friend class WindowConsole;
    void show_progress();  // brings progress_view up to date with the model

    std::string data_path_ = "PNA.DAT";
    ProgressModel model_;
    bool running_ = false;
    bool closing_ = false;
    QString diagnostic_;
};

}  // namespace pna::gui
