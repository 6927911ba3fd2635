#include "app/gui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <iostream>

#include "app/gui/about_dialog.h"
#include "app/gui/question_dialog.h"
#include "app/gui/results_settings.h"
#include "engine/driver.h"
#include "io/qt/printer_sink.h"
#include "prep/checker.h"
#include "prep/workbook_tools.h"

namespace pna::gui {

namespace {

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// How often, at most, the list is repainted while a run writes lines.
constexpr qint64 kPaintIntervalMs = 40;

// The file-open filters: description and pattern pairs, the whole text ending
// with "|". Qt takes the patterns from the parentheses of each description.
const char* kOpenFilter =
    "データ ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*|テキスト ファイル (*.txt)|*.txt|"
    "ワークブック (*.xlsx)|*.xlsx|";

QStringList qt_name_filters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
    return out;
}

}  // namespace

// ---- ProgressModel

int ProgressModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_->count();
}

QVariant ProgressModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_->count()) return {};
    return q(list_->line(index.row()));
}

void ProgressModel::attach(const ProgressList* list) {
    beginResetModel();
    list_ = list;
    endResetModel();
}

void ProgressModel::detach() {
    beginResetModel();
    if (list_ != &own_) own_ = *list_;
    list_ = &own_;
    endResetModel();
}

void ProgressModel::refresh() {
    beginResetModel();
    endResetModel();
}

// ---- ProgressView

class RowDelegate : public QStyledItemDelegate {
  public:
    explicit RowDelegate(ProgressView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        return {s.width(), view_->row_height_};
    }

  private:
    ProgressView* view_;
};

void ProgressView::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    // 24 rows fill the view, never smaller than the font's line.
    row_height_ = std::max(fontMetrics().height(), viewport()->height() / ProgressList::kVisible);
    doItemsLayout();
}

void ProgressView::show_from(int first_visible) {
    doItemsLayout();
    verticalScrollBar()->setValue(first_visible);
}

// ---- WindowConsole

void WindowConsole::line_added(const ProgressList&, const std::string&) {
    if (!since_paint_.isValid() || since_paint_.elapsed() >= kPaintIntervalMs) {
        window_.show_progress();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        since_paint_.restart();
    }
}

Answer WindowConsole::ask(const std::string& message, DialogKind kind, const std::string& caption) {
    window_.show_progress();
    Answer answer = ask_modal(q(message), kind, q(caption), &window_);
    since_paint_.restart();
    return answer;
}

void WindowConsole::diagnostic(const std::string& text) {
    std::cerr << "pna-gui: " << text << '\n' << std::flush;
    window_.diagnostic_ = q(text);
    window_.statusBar()->showMessage(window_.diagnostic_);
}

void WindowConsole::process_events() {
    window_.show_progress();
    QCoreApplication::processEvents();
    since_paint_.restart();
}

// ---- MainWindow

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(QString::fromUtf8("管路網水理計算プログラム"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    status_label = new QLabel(QString::fromUtf8("実行状況"), central);
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setFrameShape(QFrame::Box);
    status_label->setFrameShadow(QFrame::Plain);
    QFont label_font;
    label_font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                            QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                            QStringLiteral("IPAGothic")});
    label_font.setPointSizeF(11.25);
    label_font.setBold(true);
    status_label->setFont(label_font);
    status_label->setFixedHeight(std::max(25, QFontMetrics(label_font).height() + 6));

    progress_view = new ProgressView(central);
    progress_view->setObjectName(QStringLiteral("progress_view"));
    progress_view->setItemDelegate(new RowDelegate(progress_view));
    progress_view->setModel(&model_);
    progress_view->setUniformItemSizes(true);
    progress_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    progress_view->setSelectionMode(QAbstractItemView::NoSelection);
    progress_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    progress_view->setFocusPolicy(Qt::NoFocus);
    progress_view->setTextElideMode(Qt::ElideNone);
    QFont list_font;
    list_font.setFamilies({QString::fromUtf8("ＭＳ 明朝"), QStringLiteral("MS Mincho"),
                           QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP"),
                           QStringLiteral("Noto Sans Mono CJK JP")});
    list_font.setPointSizeF(14.25);
    progress_view->setFont(list_font);
    progress_view->setStyleSheet(QStringLiteral(
        "QListView { background-color: rgb(68, 68, 68); color: rgb(224, 224, 192); }"));

    layout->addWidget(status_label);
    layout->addWidget(progress_view, 1);
    setCentralWidget(central);
    resize(1017, 732 + menuBar()->sizeHint().height());

    file_menu = menuBar()->addMenu(QString::fromUtf8("ファイル"));
    file_menu->setObjectName(QStringLiteral("file_menu"));
    open_action = file_menu->addAction(QString::fromUtf8("ファイルを開く"));
    open_action->setObjectName(QStringLiteral("open_action"));
    file_menu->addSeparator();
    print_setup_action = file_menu->addAction(QString::fromUtf8("プリンタ設定"));
    print_setup_action->setObjectName(QStringLiteral("print_setup_action"));
    print_setup_action->setVisible(false);
    print_setup_action->setEnabled(false);
    file_menu->addSeparator()->setVisible(false);
    exit_action = file_menu->addAction(QString::fromUtf8("管路網終了"));
    exit_action->setObjectName(QStringLiteral("exit_action"));

    run_menu = menuBar()->addMenu(QString::fromUtf8("実行"));
    run_menu->setObjectName(QStringLiteral("run_menu"));
    start_action = run_menu->addAction(QString::fromUtf8("計算開始"));
    results_settings = new ResultsSettings(run_menu, this);
    start_action->setObjectName(QStringLiteral("start_action"));

    help_menu = menuBar()->addMenu(QString::fromUtf8("ヘルプ"));
    help_menu->setObjectName(QStringLiteral("help_menu"));
    help_menu->setSeparatorsCollapsible(false);
    help_menu->addSeparator();
    about_action = help_menu->addAction(QString::fromUtf8("バージョン情報"));
    about_action->setObjectName(QStringLiteral("about_action"));

    connect(open_action, &QAction::triggered, this, &MainWindow::open_data_file);
    connect(exit_action, &QAction::triggered, this, &MainWindow::exit_program);
    connect(start_action, &QAction::triggered, this, &MainWindow::start_run);
    connect(about_action, &QAction::triggered, this, &MainWindow::show_about);
}

void MainWindow::set_data_path(const std::string& path) {
    data_path_ = path;
    status_label->setText(QString::fromUtf8("実行状況        ") + q(path));
}

void MainWindow::open_data_file() {
    if (running_) return;
    QFileDialog dialog(this, QString::fromUtf8("ファイルを開く"));
    dialog.setObjectName(QStringLiteral("open_file_dialog"));
    // Qt's own dialog, the same on every desktop (and drivable in tests).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters = qt_name_filters(QString::fromUtf8(kOpenFilter));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
    if (dialog.exec() != QDialog::Accepted) return;  // cancelled: nothing changes
    QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return;
    QByteArray path = files.front().toUtf8();
    set_data_path(std::string(path.constData(), static_cast<size_t>(path.size())));
}

void MainWindow::exit_program() {
    closing_ = true;
    close();
    QCoreApplication::exit(0);
}

void MainWindow::start_run() {
    if (running_) return;
    running_ = true;
    // The window takes no commands while the run lasts; the run ends the program.
    menuBar()->setEnabled(false);
    statusBar()->clearMessage();
    WindowConsole console(*this);
    Run run(console);
    run.tables.data_path = data_path_;
    if (prep::is_workbook_path(data_path_)) prep::use_workbook(run, data_path_);
    run.review_entries = prep::review_data_file;
    run.explain_read_error = prep::explain_read_error;
    run.out.printer_factory = qtprint::make_printer_factory(run.out);
    attach_results_outputs(run, results_settings->request());
    model_.attach(&run.out.progress());
    RunEnd end = execute_run(run);
    model_.detach();
    show_progress();
    int status = 1;
    switch (end.reason) {
        case RunEnd::Reason::Normal:
            status = 0;
            break;
        case RunEnd::Reason::Declined:
            status = 2;
            break;
        case RunEnd::Reason::Error:
            status = 1;
            break;
    }
    emit runEnded(status);
}

void MainWindow::show_about() {
    auto* about = new AboutDialog(this);
    about->show();
}

void MainWindow::show_progress() {
    model_.refresh();
    progress_view->show_from(model_.first_visible());
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Closed only through the menu.
    if (closing_) {
        e->accept();
    } else {
        e->ignore();
    }
}

}  // namespace pna::gui
