/*
 * The desktop window of the calculation. It picks a data file, then runs the calculation or a
 * diameter design synchronously inside menu handlers, showing each progress line in a list as the
 * run writes it. WindowConsole is the run's console: it collects every line, repaints the list
 * through ProgressModel at most every kPaintIntervalMs, and turns the run's questions into
 * non-modal dialogs placed beside the text. After the first run the program either ends with the
 * run's status through runEnded or, when the end notice's results offer is taken, becomes a tabbed
 * workspace where runs can be repeated. QSettings holds the recent files, binding margin, report
 * naming and workspace layout.
 */
#include "app/gui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/common/design_setup.h"
#include "app/common/run_setup.h"
#include "app/gui/about_dialog.h"
#include "app/gui/design_dialog.h"
#include "app/gui/design_worker.h"
#include "app/gui/qt_text.h"
#include "app/gui/question_dialog.h"
#include "app/gui/results_settings.h"
#include "app/gui/workspace/data_view.h"
#include "app/gui/workspace/results_view.h"
#include "app/gui/workspace/run_snapshot.h"
#include "engine/driver.h"
#include "io/file_checks.h"
#include "io/qt/printer_sink.h"
#include "io/report_file.h"
#include "io/text.h"
#include "model/project_kind.h"
#include "optimise/diameter_design.h"
#include "prep/check/checker.h"
#include "prep/workbook/workbook.h"
#include "prep/workbook/workbook_tools.h"

namespace pna::gui {

namespace {

// How often, at most, the list is repainted while a run writes lines.
constexpr qint64 kPaintIntervalMs = 40;

// The file-open filters: description and pattern pairs, the whole text ending
// with "|". Qt takes the patterns from the parentheses of each description.
const char* kOpenFilter =
    "データ ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*|テキスト ファイル (*.txt)|*.txt|"
    "ワークブック (*.xlsx)|*.xlsx|";

// The recent files kept in the settings, newest first.
constexpr int kRecentFiles = 8;
// Settings keys, read and written through settings_; each is turned into a QString with u() before
// use.
const char* kRecentKey = "recent_files";
const char* kBindingKey = "print/binding_mm";
const char* kReportPerFileKey = "report_per_data_file";
// The progress record's file name, written beside the report; with per-file reports it gets the
// data file's stem and "_" in front.
const char* kProgressRecordName = "実行状況.txt";
// The workspace's layout, remembered between sessions.
const char* kGeometryKey = "workspace/geometry";
const char* kStateKey = "workspace/state";
const char* kResultsSplitKey = "workspace/results_splitter";
const char* kDataSplitKey = "workspace/data_splitter";

// Keeps every even-indexed piece of the split. For "A (*.dat)|*.dat|B (*.*)|*.*|" the split gives
// 5 pieces, and i = 0 and i = 2 give ["A (*.dat)", "B (*.*)"]. The empty piece after the final "|"
// is dropped because i = 4 fails i + 1 < 5.
QStringList qt_name_filters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
    return out;
}

}  // namespace

// Takes the first argument that is not an option, as an absolute, cleaned path; returns an empty
// text when there is none.
QString data_file_argument(const QStringList& arguments) {
    bool options_ended = false;
    // Index 0 is the program itself and is never a data file.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!options_ended && a == QStringLiteral("--")) {
            options_ended = true;
            continue;
        }
        // Before "--", anything starting with '-', including a lone "-", is skipped as an option.
        // After "--", a name such as "-x.dat" is taken as the file.
        if (!options_ended && a.startsWith(QLatin1Char('-'))) continue;
        return QDir::cleanPath(QFileInfo(a).absoluteFilePath());
    }
    return {};
}

// ---- ProgressModel

int ProgressModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : list_->count();
}

QVariant ProgressModel::data(const QModelIndex& index, int role) const {
    // Only the display role has data, and rows past the list's end give an empty QVariant, so a
    // view asking for a row that is no longer there gets nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_->count()) return {};
    return q(list_->line(index.row()));
}

void ProgressModel::attach(const ProgressList* list) {
    // The reset around the pointer swap makes views drop rows they cached from the list before.
    beginResetModel();
    list_ = list;
    endResetModel();
}

void ProgressModel::detach() {
    beginResetModel();
    // Copies the run's lines into own_ so the model still has rows after the run, and its list,
    // are gone; when already on own_, the self-copy is skipped.
    if (list_ != &own_) own_ = *list_;
    list_ = &own_;
    endResetModel();
}

void ProgressModel::refresh() {
    // An empty reset: the list grows without row-insertion signals, so this is what makes views
    // read the new row count.
    beginResetModel();
    endResetModel();
}

// ---- ProgressView

int ProgressView::row_height() const {
    // Uses the first row's height when there is one, else the font's line height. It is at least 1
    // because rows_in_view divides by it.
    if (model() && model()->rowCount() > 0) return std::max(1, sizeHintForRow(0));
    return std::max(1, fontMetrics().height());
}

int ProgressView::rows_in_view() const {
    return viewport()->height() / row_height();
}

void ProgressView::show_newest() {
    // Lays out the items first so that the scroll range includes rows added since the last layout;
    // otherwise scrollToBottom would stop short of the newest line.
    doItemsLayout();
    scrollToBottom();
}

// ---- WindowConsole

void WindowConsole::line_added(const ProgressList&, const std::string& text) {
    // Every line is kept here, painted or not, for the progress record saved when the run ends.
    all_lines_.push_back(text);
    // The first line always paints, since the timer is not yet started. After that a paint needs
    // 40 ms since the last one: lines at 0, 10, 20 and 45 ms paint at 0 and 45.
    if (!since_paint_.isValid() || since_paint_.elapsed() >= kPaintIntervalMs) {
        window_.show_progress();
        // Repaints without user input, so menus and clicks are not handled in the middle of the
        // run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        since_paint_.restart();
    }
}

Answer WindowConsole::ask(const std::string& message, DialogKind kind, const std::string& caption) {
    window_.show_progress();
    std::string shown = message;
    // The error notice carries its cause on a second line.
    if (!pending_diagnostic_.empty() && kind == DialogKind::Ok) {
        shown += "\n" + pending_diagnostic_;
        pending_diagnostic_.clear();
    }
    // The list is already up to date from show_progress above, so the question is read next to the
    // lines it concerns. The paint timer restarts afterwards, as time spent waiting for an answer
    // is not time to repaint.
    Answer answer = window_.ask(q(shown), kind, q(caption));
    since_paint_.restart();
    return answer;
}

void WindowConsole::diagnostic(const std::string& text) {
    std::cerr << "pna-gui: " << text << '\n' << std::flush;
    // The window keeps the text, and the status bar shows it, after the run ends.
    window_.diagnostic_ = q(text);
    window_.statusBar()->showMessage(window_.diagnostic_);
    // Kept for the next Ok notice only; ask appends it once and clears it.
    pending_diagnostic_ = text;
    // Also put in the progress list when the console is attached to a run's output.
    if (out_) out_->put_progress(text);
}

void WindowConsole::process_events() {
    window_.show_progress();
    // Unlike line_added, user input is handled here too.
    QCoreApplication::processEvents();
    since_paint_.restart();
}

// ---- MainWindow

MainWindow::MainWindow(QWidget* parent, std::unique_ptr<QSettings> settings)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      settings_(std::move(settings)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Without given settings the window uses the user's "pna"/"pna-gui" settings.
    if (!settings_) settings_ = std::make_unique<QSettings>(u("pna"), u("pna-gui"));
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(u("管路網水理計算プログラム"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    status_label = new QLabel(u("実行状況"), central);
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setFrameShape(QFrame::Box);
    status_label->setFrameShadow(QFrame::Plain);
    // The fonts are tried in order, so a desktop without the first family falls back to the next
    // one it has.
    QFont label_font;
    label_font.setFamilies({u("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                            QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                            QStringLiteral("IPAGothic")});
    label_font.setPointSizeF(11.25);
    label_font.setBold(true);
    status_label->setFont(label_font);
    // At least 25 pixels, or the font's height plus 6 when that is taller.
    status_label->setFixedHeight(std::max(25, QFontMetrics(label_font).height() + 6));

    progress_view = new ProgressView(central);
    progress_view->setObjectName(QStringLiteral("progress_view"));
    progress_view->setModel(&model_);
    progress_view->setUniformItemSizes(true);
    progress_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    progress_view->setSelectionMode(QAbstractItemView::NoSelection);
    progress_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    progress_view->setFocusPolicy(Qt::NoFocus);
    progress_view->setTextElideMode(Qt::ElideNone);
    QFont list_font;
    list_font.setFamilies({u("ＭＳ 明朝"), QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho"),
                           QStringLiteral("Noto Serif CJK JP"),
                           QStringLiteral("Noto Sans Mono CJK JP")});
    list_font.setPointSizeF(14.25);
    progress_view->setFont(list_font);
    progress_view->setStyleSheet(QStringLiteral(
        "QListView { background-color: rgb(68, 68, 68); color: rgb(224, 224, 192); }"));

    design_panel = new QWidget(central);
    design_panel->setObjectName(QStringLiteral("design_panel"));
    auto* design_row = new QHBoxLayout(design_panel);
    design_row->setContentsMargins(6, 2, 6, 2);
    design_line = new QLabel(design_panel);
    design_line->setObjectName(QStringLiteral("design_line"));
    design_stop_button = new QPushButton(u("中止"), design_panel);
    design_stop_button->setObjectName(QStringLiteral("design_stop_button"));
    design_row->addWidget(design_line, 1);
    design_row->addWidget(design_stop_button);
    // The design panel stays hidden except while start_design searches.
    design_panel->hide();

    layout->addWidget(status_label);
    layout->addWidget(design_panel);
    layout->addWidget(progress_view, 1);
    setCentralWidget(central);
    // The menu bar's height is added so that the area below it gets the full 732 pixels.
    resize(1017, 732 + menuBar()->sizeHint().height());

    file_menu = menuBar()->addMenu(u("ファイル"));
    file_menu->setObjectName(QStringLiteral("file_menu"));
    open_action = file_menu->addAction(u("ファイルを開く"));
    open_action->setObjectName(QStringLiteral("open_action"));
    recent_menu = file_menu->addMenu(u("最近使ったファイル"));
    recent_menu->setObjectName(QStringLiteral("recent_menu"));
    file_menu->addSeparator();
    print_setup_action = file_menu->addAction(u("プリンタ設定"));
    print_setup_action->setObjectName(QStringLiteral("print_setup_action"));
    binding_action = file_menu->addAction(u("とじしろ..."));
    binding_action->setObjectName(QStringLiteral("binding_action"));
    file_menu->addSeparator();
    exit_action = file_menu->addAction(u("管路網終了"));
    exit_action->setObjectName(QStringLiteral("exit_action"));

    run_menu = menuBar()->addMenu(u("実行"));
    run_menu->setObjectName(QStringLiteral("run_menu"));
    start_action = run_menu->addAction(u("計算開始"));
    start_action->setObjectName(QStringLiteral("start_action"));
    design_action = run_menu->addAction(u("口径の最適化..."));
    design_action->setObjectName(QStringLiteral("design_action"));
    yes_to_all_action = run_menu->addAction(u("以降すべて「はい」"));
    yes_to_all_action->setObjectName(QStringLiteral("yes_to_all_action"));
    yes_to_all_action->setCheckable(true);
    report_per_file_action = run_menu->addAction(u("報告書の名前をデータファイルに合わせる"));
    report_per_file_action->setObjectName(QStringLiteral("report_per_file_action"));
    report_per_file_action->setCheckable(true);
    report_per_file_action->setChecked(settings_->value(u(kReportPerFileKey), false).toBool());
    results_settings = new ResultsSettings(run_menu, this);

    help_menu = menuBar()->addMenu(u("ヘルプ"));
    help_menu->setObjectName(QStringLiteral("help_menu"));
    // Without this the separator before バージョン情報 would be dropped as the menu's first item.
    help_menu->setSeparatorsCollapsible(false);
    help_menu->addSeparator();
    about_action = help_menu->addAction(u("バージョン情報"));
    about_action->setObjectName(QStringLiteral("about_action"));

    // The printed report: A4 landscape unless the page setup says otherwise.
    printer_->setDocName(u("出力結果"));
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageOrientation(QPageLayout::Landscape);
    printer_->setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Point);

    connect(open_action, &QAction::triggered, this, &MainWindow::open_data_file);
    connect(exit_action, &QAction::triggered, this, &MainWindow::exit_program);
    // In the workspace, 計算開始 behaves as 再計算 does, saving edits to the data first; before the
    // workspace it runs the data file as it is.
    connect(start_action, &QAction::triggered, this, [this] {
        if (in_workspace())
            run_again();
        else
            start_run();
    });
    connect(design_action, &QAction::triggered, this, [this] {
        // Every design reads a data file on disk: edits are saved first.
        if (in_workspace() && !data_view->save_before_run()) return;
        start_design();
    });
    connect(design_stop_button, &QPushButton::clicked, this, [this] {
        // Only a request: the flag is read by the design search, and the button is disabled so the
        // request is not made twice.
        design_stop_ = true;
        design_stop_button->setEnabled(false);
        design_line->setText(design_line->text() + u("  (中止します)"));
    });
    connect(about_action, &QAction::triggered, this, &MainWindow::show_about);
    connect(print_setup_action, &QAction::triggered, this, &MainWindow::page_setup);
    connect(binding_action, &QAction::triggered, this, &MainWindow::edit_binding);
    connect(report_per_file_action, &QAction::toggled, this,
            [this](bool on) { settings_->setValue(u(kReportPerFileKey), on); });
    // Shows the path data_path_ holds at construction on the status label and tells the results
    // settings about it.
    set_data_path(data_path_);
    show_recent();
}

MainWindow::~MainWindow() = default;

void MainWindow::set_data_path(const std::string& path) {
    // The path goes in three places that must agree: the member, the results settings and the
    // label.
    data_path_ = path;
    results_settings->set_data_file(path);
    status_label->setText(u("実行状況        ") + q(path));
}

void MainWindow::open_path(const QString& path) {
    set_data_path(utf8(path));
    remember_recent(path);
}

std::string MainWindow::report_path() const {
    return report_path_of(data_path_);
}

std::string MainWindow::report_path_of(const std::string& data_file) const {
    std::filesystem::path data(data_file);
    // A bare file name has no parent, so its report goes to the working folder ".".
    std::filesystem::path folder = data.has_parent_path() ? data.parent_path() : ".";
    if (report_per_file_action->isChecked())
        return (folder / (data.stem().string() + "_" + kReportFileName)).string();
    return (folder / kReportFileName).string();
}

app::RunSetup MainWindow::run_setup() const {
    return run_setup_of(data_path_);
}

app::RunSetup MainWindow::run_setup_of(const std::string& data) const {
    return {.data_path = data,
            .report_path = report_path_of(data),
            .printer_pdf = {},
            .progress_record = progress_record_path_of(data),
            .results = results_settings->request()};
}

std::string MainWindow::progress_record_path() const {
    return progress_record_path_of(data_path_);
}

std::string MainWindow::progress_record_path_of(const std::string& data) const {
    // The record is written into the report's folder, which is the data file's folder; with
    // per-file reports, "net.dat" gives "net_実行状況.txt".
    std::filesystem::path report(report_path_of(data));
    std::string name = kProgressRecordName;
    if (report_per_file_action->isChecked())
        name = std::filesystem::path(data).stem().string() + "_" + name;
    return (report.parent_path() / name).string();
}

void MainWindow::remember_recent(const QString& path) {
    QStringList recent = settings_->value(u(kRecentKey)).toStringList();
    // A path already in the list moves to the front rather than appearing twice; beyond 8 entries
    // the oldest are dropped.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentFiles) recent.removeLast();
    settings_->setValue(u(kRecentKey), recent);
    show_recent();
}

void MainWindow::show_recent() {
    // The menu is rebuilt from the settings each time, so it always matches the stored list.
    recent_menu->clear();
    const QStringList recent = settings_->value(u(kRecentKey)).toStringList();
    for (const QString& path : recent) {
        QAction* a = recent_menu->addAction(path);
        connect(a, &QAction::triggered, this, [this, path] {
            // The menu can still be opened during a run, but an entry then does nothing.
            if (running_) return;
            // A file that has vanished is dropped from the stored list and the menu, with a
            // warning, instead of being opened.
            if (!QFileInfo(path).isFile()) {
                QMessageBox::warning(this, windowTitle(), u("ファイルが見つかりません: ") + path);
                QStringList kept = settings_->value(u(kRecentKey)).toStringList();
                kept.removeAll(path);
                settings_->setValue(u(kRecentKey), kept);
                show_recent();
                return;
            }
            open_path(path);
        });
    }
    // An empty list leaves the submenu disabled.
    recent_menu->setEnabled(!recent.isEmpty());
}

void MainWindow::open_data_file() {
    if (running_) return;
    QFileDialog dialog(this, u("ファイルを開く"));
    dialog.setObjectName(QStringLiteral("open_file_dialog"));
    // Qt's own dialog, the same on every desktop (and drivable in tests).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters = qt_name_filters(u(kOpenFilter));
    dialog.setNameFilters(filters);
    // The first filter, data files (*.dat), is the one selected at the start.
    dialog.selectNameFilter(filters.front());
    if (dialog.exec() != QDialog::Accepted) return;  // cancelled: nothing changes
    QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return;
    open_path(files.front());
}

void MainWindow::exit_program() {
    save_layout();
    closing_ = true;
    close();
    // The exit status is the last run's status when the workspace is open, otherwise 0; closing_
    // has already let closeEvent accept without asking again.
    QCoreApplication::exit(in_workspace() ? last_status_ : 0);
}

double MainWindow::binding_mm() const {
    // A stored value outside 0 to 50 mm is clamped: a stored 80 reads as 50.
    return std::clamp(settings_->value(u(kBindingKey), 0.0).toDouble(), 0.0, 50.0);
}

void MainWindow::set_binding_mm(double mm) {
    settings_->setValue(u(kBindingKey), std::clamp(mm, 0.0, 50.0));
}

void MainWindow::edit_binding() {
    bool ok = false;
    double mm =
        QInputDialog::getDouble(this, u("とじしろ"), u("印刷するページの左のとじしろ (mm):"),
                                binding_mm(), 0.0, 50.0, 1, &ok);
    if (ok) set_binding_mm(mm);
}

void MainWindow::page_setup() {
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.setWindowTitle(u("プリンタ設定"));
    dialog.exec();
}

// The pages of a printed report before they go anywhere: the preview has the
// page setup, and its print button the choice of printer.
std::string MainWindow::show_preview(const std::function<bool(QPrinter&)>& paint) {
    QPrintPreviewDialog dialog(printer_.get(), this);
    dialog.setObjectName(QStringLiteral("print_preview"));
    dialog.setWindowTitle(u("印刷プレビュー - 出力結果"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [&paint](QPrinter* p) { paint(*p); });
    dialog.resize(size() * 9 / 10);
    // An empty result means the preview was cancelled; run_data reads that as nothing printed.
    if (dialog.exec() != QDialog::Accepted) return {};
    // A PDF destination is given by its file name; a printer is given as "プリンタ " followed by its
    // name.
    if (printer_->outputFormat() == QPrinter::PdfFormat) return utf8(printer_->outputFileName());
    return "プリンタ " + utf8(printer_->printerName());
}

void MainWindow::set_run_commands_enabled(bool on) {
    // While a run lasts only the answer to all questions can be changed.
    for (QAction* a : {open_action, print_setup_action, binding_action, exit_action, start_action,
                       report_per_file_action, about_action})
        a->setEnabled(on);
    // The recent-files submenu is enabled only when it also has entries.
    recent_menu->setEnabled(on && !recent_menu->actions().isEmpty());
    for (QAction* a : run_menu->actions())
        if (a != yes_to_all_action && !a->isSeparator()) a->setEnabled(on);
    // The workspace actions are null until the workspace exists, so each one is checked first.
    for (QAction* a : {rerun_action, save_action, next_case_action})
        if (a) a->setEnabled(on);
    // The data is not edited while a run reads it: the edits would be lost
    // when the tables are read again after the run.
    if (data_view) data_view->setEnabled(on);
}

// Whether the run's files allow it to start: every remembered destination has
// its folder, and no output lands on an input or another output. A refusal
// is shown and the window stays as it was.
bool MainWindow::files_allow_run() {
    if (!results_settings->confirm_destinations()) return false;
    const auto refused = app::refuse_files(run_setup(), data_path_, report_path());
    if (!refused) return true;
    refuse(q(*refused));
    return false;
}

// Why something did not start or end: in the status bar, and as a warning
// (or the notice a test set in its place).
void MainWindow::warn(const QString& why, const QString& caption,
                      const std::function<void(const QString&)>& notice) {
    statusBar()->showMessage(why);
    if (notice)
        notice(why);
    else
        QMessageBox::warning(this, caption, why);
}

void MainWindow::refuse(const QString& why) {
    warn(why, u("計算を始められません"), refusal_notice);
}

void MainWindow::tell_design_failure(const QString& why) {
    warn(why, u("口径の最適化"), design_notice);
}

// The dialog's answers and the same checks as the command line's, before
// anything is searched: the designed file is never the input, the run that
// proves it writes over no input or other output, and an existing file is
// replaced only when the user says so.
std::optional<MainWindow::DesignPlan> MainWindow::ask_design() {
    DesignDialog dialog(app::default_designed_path(data_path_), this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // replace starts false and is set only once every check has passed.
    DesignPlan plan{dialog.choice(), false};
    const std::filesystem::path& output = plan.choice.output;
    if (const auto mistake = app::design_output_mistake(data_path_, output, "設計データファイル")) {
        refuse(q(*mistake));
        return std::nullopt;
    }
    if (!results_settings->confirm_destinations()) return std::nullopt;
    if (const auto refused = app::refuse_files(run_setup_of(output.string()), output.string(),
                                               report_path_of(output.string()))) {
        refuse(q(*refused));
        return std::nullopt;
    }
    std::error_code ec;
    // When existence cannot be checked, ec takes the error and exists gives false, so the file
    // counts as new.
    plan.replace = std::filesystem::exists(output, ec);
    if (plan.replace && ask_modal(q(app::designed_file_exists_text(output) + "。置き換えますか。"),
                                  DialogKind::YesNo, u("口径の最適化"), this) != Answer::Yes)
        return std::nullopt;
    return plan;
}

void MainWindow::start_design() {
    if (running_) return;
    const std::optional<DesignPlan> plan = ask_design();
    if (!plan) return;
    optimise::DesignRequest request;
    request.data_path = data_path_;
    request.existing = plan->choice.existing;
    request.bounds = plan->choice.bounds;
    request.limits = results_settings->request().limits;
    request.search.time_limit = plan->choice.time_limit;
    const std::string start_line = app::design_start_line(request, "中止");

    // Set before the search so that the menu handlers, which check running_, ignore commands while
    // events are handled during it.
    running_ = true;
    set_run_commands_enabled(false);
    statusBar()->clearMessage();
    design_stop_ = false;
    design_stop_button->setEnabled(true);
    design_line->setText(q(start_line));
    design_panel->show();
    // The search runs within this call and returns its end; the panel shows its progress and the
    // stop button meanwhile.
    DesignSearchEnd end = DesignWorker(design_line, design_stop_).search(request);
    design_panel->hide();
    running_ = false;
    set_run_commands_enabled(true);

    std::vector<std::string> lines{start_line};
    if (end.outcome) {
        for (const std::string& line : optimise::design_report(*end.outcome)) lines.push_back(line);
        // A failure to write the designed file is handled like a failed search: it is told, and
        // nothing is opened or run.
        try {
            lines.push_back(app::write_design(end.input->request(), *end.outcome,
                                              plan->choice.output, plan->replace));
        } catch (const std::exception& e) {
            end.failure = e.what();
        }
    }
    if (!end.failure.empty()) {
        tell_design_failure(q(end.failure));
        return;
    }
    // The designed file is the window's data file from now on, and its run
    // is the proof of the design.
    open_path(q(plan->choice.output.string()));
    // running_ is already false here, which run_data needs in order to start. The design lines go
    // first in the run's progress list.
    run_data(lines, &*end.outcome);
}

void MainWindow::start_run() {
    run_data({}, nullptr);
}

void MainWindow::run_data(const std::vector<std::string>& design_lines,
                          const optimise::DesignOutcome* design) {
    if (running_) return;
    if (!files_allow_run()) return;
    running_ = true;
    // Set again only if the user takes the results offer in the end notice, through ask.
    results_wanted_ = false;
    // The window takes no other commands while the run lasts; the run ends the program.
    set_run_commands_enabled(false);
    statusBar()->clearMessage();
    WindowConsole console(*this);
    Run run(console);
    // Attaching the run's output lets diagnostics reach the progress list as well.
    console.attach(&run.out);
    // The report goes beside the data file.
    app::RunSetup setup = run_setup();
    // A design run changes the setup before prepare_run reads it.
    if (design) app::prove_design_by_run(setup, data_path_, *design);
    app::prepare_run(run, setup);
    // The results view shows the values the report prints.
    run.keep_results = true;
    run.out.set_workdir(std::filesystem::path(report_path()).parent_path());
    bool printed = false;
    std::string printed_to;
    qtprint::PrintOptions print;
    print.footer = [&run] { return app::page_footer(run.tables); };
    print.binding_mm = binding_mm();
    // Records that printing reached the preview and where the pages went: an empty text means the
    // preview was cancelled. A test's preview function, when set, replaces the dialog.
    print.preview = [this, &printed, &printed_to](const std::function<bool(QPrinter&)>& paint) {
        printed = true;
        printed_to = preview ? preview(paint) : show_preview(paint);
        return printed_to;
    };
    run.out.set_printer_factory(qtprint::make_printer_factory(run.out, {}, print));
    // The list shows the run's own lines while it lasts; detach copies them before the run goes
    // out of scope.
    model_.attach(&run.out.progress());
    for (const std::string& line : design_lines) run.out.put_progress(line);
    // Blocks until the run ends; the console repaints the list and handles questions meanwhile.
    RunEnd end = execute_run(run);

    // The last lines say where the report went and where this list is kept.
    const std::string where = printed ? printed_to : run.out.report_where();
    // Declined is an answer of いいえ, Interrupted a stopped run: for either, closing_line tells the
    // end instead of the note about printing.
    const bool stopped =
        end.reason == RunEnd::Reason::Declined || end.reason == RunEnd::Reason::Interrupted;
    // A run that went through to the preview and was cancelled there says the report was not
    // printed; otherwise closing_line gives the report's place, if it has a line at all.
    if (!stopped && printed && printed_to.empty())
        run.out.put_progress("報告書は印刷しませんでした");
    else if (const auto line = app::closing_line(end, where))
        run.out.put_progress(*line);
    save_progress_record(console.all_lines());
    // Must come before the function returns, since run and its progress list are local.
    model_.detach();
    show_progress();
    const int status = app::exit_status(end, false, false);
    last_status_ = status;
    // The first run without the results offer taken ends the program: main turns runEnded into the
    // exit status, and running_ stays true so no command starts meanwhile.
    if (!results_wanted_ && !in_workspace()) {
        emit runEnded(status);
        return;
    }
    // From here the window stays open as the workspace.
    running_ = false;
    // The workspace: the results of a run that went through are shown;
    // one that stopped leaves the results before it on screen.
    enter_workspace();
    set_run_commands_enabled(true);
    data_view->open(data_path_);
    if (end.reason != RunEnd::Reason::Normal) {
        workspace_tabs->setCurrentIndex(0);
        statusBar()->showMessage(
            u("計算は最後まで進みませんでした。結果の表示は前回の計算のままです"));
        return;
    }
    const PressureLimits limits =
        resolve_limits(project_kind_of(run.results.project_kind), setup.results.limits);
    RunSnapshot snapshot = take_snapshot(std::move(run.results), run.tables.control,
                                         run.tables.network, limits, data_path_);
    // The snapshot names the report file only when the report was not printed.
    if (!printed) snapshot.report_file = run.out.report_where();
    // The printed PDF is kept only for a destination ending in pdf in any case, such as "out.PDF";
    // a printer name never matches.
    if (printed && QFileInfo(q(printed_to)).suffix().compare(u("pdf"), Qt::CaseInsensitive) == 0)
        snapshot.printed_pdf = printed_to;
    snapshot.workbook = setup.results.xlsx;
    snapshot.drawing = setup.results.drawing;
    if (!snapshot.layout_note.empty()) statusBar()->showMessage(q(snapshot.layout_note));
    results_view->show_run(std::move(snapshot));
    workspace_tabs->setCurrentWidget(results_view);
}

void MainWindow::enter_workspace() {
    if (in_workspace()) return;
    // The run page, with its label and list, is taken out intact and becomes the first tab.
    QWidget* run_page = takeCentralWidget();
    workspace_tabs = new QTabWidget(this);
    workspace_tabs->setObjectName(QStringLiteral("workspace_tabs"));
    results_view = new ResultsView(*settings_, workspace_tabs);
    data_view = new DataView(workspace_tabs);
    workspace_tabs->addTab(run_page, u("実行状況"));
    workspace_tabs->addTab(results_view, u("結果"));
    workspace_tabs->addTab(data_view, u("データ"));
    setCentralWidget(workspace_tabs);
    connect(results_view, &ResultsView::message, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    connect(data_view, &DataView::message, this,
            [this](const QString& text) { statusBar()->showMessage(text); });

    workspace_menu = new QMenu(u("作業"), this);
    workspace_menu->setObjectName(QStringLiteral("workspace_menu"));
    // The 作業 menu goes before ヘルプ so the help menu stays last.
    menuBar()->insertMenu(help_menu->menuAction(), workspace_menu);
    rerun_action = workspace_menu->addAction(u("再計算"));
    rerun_action->setObjectName(QStringLiteral("rerun_action"));
    rerun_action->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    save_action = workspace_menu->addAction(u("保存"));
    save_action->setObjectName(QStringLiteral("save_action"));
    save_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    next_case_action = workspace_menu->addAction(u("次のケース"));
    next_case_action->setObjectName(QStringLiteral("next_case_action"));
    next_case_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    connect(rerun_action, &QAction::triggered, this, &MainWindow::run_again);
    connect(save_action, &QAction::triggered, this, [this] { data_view->save_asking(); });
    connect(next_case_action, &QAction::triggered, this, [this] {
        workspace_tabs->setCurrentWidget(results_view);
        results_view->next_case();
    });

    // The window as it was left last time.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    restoreGeometry(settings_->value(u(kGeometryKey)).toByteArray());
    restoreState(settings_->value(u(kStateKey)).toByteArray());
    results_view->splitter->restoreState(settings_->value(u(kResultsSplitKey)).toByteArray());
    data_view->splitter->restoreState(settings_->value(u(kDataSplitKey)).toByteArray());
    // Changing the window flags hides the window, so it is shown again here.
    show();
}

void MainWindow::save_layout() {
    // Only the workspace has splitters and a layout worth keeping.
    if (!in_workspace()) return;
    settings_->setValue(u(kGeometryKey), saveGeometry());
    settings_->setValue(u(kStateKey), saveState());
    settings_->setValue(u(kResultsSplitKey), results_view->splitter->saveState());
    settings_->setValue(u(kDataSplitKey), data_view->splitter->saveState());
}

void MainWindow::run_again() {
    if (running_) return;
    if (in_workspace()) {
        // Every report belongs to a data file on disk: the edits are saved first.
        if (!data_view->save_before_run()) return;
        // The run tab is shown so the new run's lines can be seen.
        workspace_tabs->setCurrentIndex(0);
    }
    start_run();
}

// Every progress line of the run, in CP932 with CR LF like the report,
// replacing the record of the run before.
void MainWindow::save_progress_record(const std::vector<std::string>& lines) {
    const std::string path = progress_record_path();
    if (same_file(path, data_path_)) return;  // never over the data
    std::string bytes;
    for (const std::string& l : lines) {
        append_cp932(bytes, l);
        bytes += "\r\n";
    }
    try {
        // A failure only reaches the status bar; the run's result stands.
        write_file_atomically(path, bytes, true);
    } catch (const std::exception& e) {
        statusBar()->showMessage(u("実行状況を保存できません: ") + q(e.what()));
    }
}

void MainWindow::show_about() {
    auto* about = new AboutDialog(this);
    about->show();
}

void MainWindow::show_progress() {
    model_.refresh();
    progress_view->show_newest();
}

// A question waits without blocking the list: it can still be scrolled to
// read what the question is about. Only its own buttons (or the answer to
// all questions) answer it.
Answer MainWindow::ask(const QString& message, DialogKind kind, const QString& caption) {
    // With 以降すべて「はい」 checked, yes/no questions are answered Yes without a dialog; Ok notices are
    // still shown.
    if (kind == DialogKind::YesNo && yes_to_all_action->isChecked()) return Answer::Yes;
    QuestionDialog box(message, kind, caption, this);
    box.setModal(false);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    // Checking the answer-all option while a yes/no question is open clicks that question's first
    // button.
    if (kind == DialogKind::YesNo)
        connect(yes_to_all_action, &QAction::toggled, &box, [&box](bool on) {
            if (on && !box.answer()) box.first_button->click();
        });
    // The end notice of the first run offers the results view.
    if (kind == DialogKind::Ok && !in_workspace() && message == u(kFinishNotice))
        box.offer_results(settings_->value(u(ResultsView::kDefaultKey), false).toBool());
    // question_ points at the dialog only while it is open.
    question_ = &box;
    box.show();
    place_question(box);
    box.raise();
    box.activateWindow();
    // The loop is run only when the dialog has no answer yet; it ends when the dialog finishes.
    if (!box.answer()) loop.exec();
    question_ = nullptr;
    if (box.results_chosen()) results_wanted_ = true;
    // A dialog closed without an answer counts as No.
    return box.answer().value_or(Answer::No);
}

// The question goes to the lower right of the list, moved up past any line
// whose text it would cover.
void MainWindow::place_question(QuestionDialog& box) {
    QWidget* vp = progress_view->viewport();
    const QRect area(vp->mapToGlobal(QPoint(0, 0)), vp->size());
    const QSize size = box.frameGeometry().size();
    const int margin = 8;
    // Right-aligned with an 8-pixel margin, but never left of the list.
    const int x = std::max(area.left(), area.right() - size.width() - margin);
    // The text of every row in view, in screen coordinates.
    std::vector<QRect> texts;
    const QFontMetrics fm(progress_view->font());
    for (int row = 0; row < model_.rowCount(); ++row) {
        QModelIndex index = model_.index(row);
        QRect r = progress_view->visualRect(index);
        if (!r.intersects(vp->rect())) continue;
        QString text = model_.data(index, Qt::DisplayRole).toString();
        // A blank or whitespace-only row has no text to cover and is skipped.
        int width = fm.horizontalAdvance(text.trimmed().isEmpty() ? QString() : text);
        if (width == 0) continue;
        texts.emplace_back(vp->mapToGlobal(r.topLeft()), QSize(width + margin, r.height()));
    }
    auto covers = [&](const QRect& r) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QRect& t) { return t.intersects(r); });
    };
    const int step = std::max(1, progress_view->row_height());
    QRect place(QPoint(x, area.bottom() - size.height() - margin), size);
    while (covers(place) && place.top() - step >= area.top()) place.translate(0, -step);
    // With a 400-pixel viewport at 0, a 100-pixel box and 20-pixel rows, the box starts at top 291
    // and moves up 20 at a time while it covers text, down to 11. If it still covers text there,
    // it goes back to the bottom.
    if (covers(place)) place.moveTop(area.bottom() - size.height() - margin);
    box.move(place.topLeft());
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The close box ends the program as 管路網終了 does, but never during a run.
    if (closing_) {
        e->accept();
    } else if (running_) {
        e->ignore();
    } else {
        save_layout();
        closing_ = true;
        e->accept();
        QCoreApplication::exit(in_workspace() ? last_status_ : 0);
    }
}

}  // namespace pna::gui
