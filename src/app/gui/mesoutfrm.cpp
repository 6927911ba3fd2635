/*
 * Builds the program's main window and routes a run's output into it. The constructor lays out the
 * labelled data-file name above the ProgressView list and wires the four menu commands; the list's
 * rows come from ProgressModel, and RowDelegate sizes them. Starting a run attaches the model to
 * the run's own progress list and hands a WindowConsole to the run. It then blocks in execute_run
 * on the window's thread, while the console repaints through show_progress and pumps events so the
 * window stays drawn. When the run returns, the model keeps a copy of the final list and runEnded
 * carries the exit status.
 */
#include "app/gui/mesoutfrm.h"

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

#include "app/gui/frm_about.h"
#include "app/gui/msgboxw.h"
#include "output/qt/printer_sink.h"

namespace pna::gui {

namespace {

// Decodes a UTF-8 std::string into a QString; passing the size means no terminator is needed and
// embedded null bytes are kept.
QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// How often, at most, the list is repainted while a run writes lines.
constexpr qint64 kPaintIntervalMs = 40;

// The file-open filters: description and pattern pairs, the whole text ending
// with "|". Qt takes the patterns from the parentheses of each description.
const char* kOpenFilter =
    "データ ファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*|テキスト ファイル (*.txt)|*.txt|";

// Keeps the descriptions at even positions and drops the pattern after each. For "A
// (*.dat)|*.dat|" the split gives three parts, the last empty; i = 0 takes "A (*.dat)", and i = 2
// stops because 3 is not above 3, so a trailing empty part or an unpaired description is never
// taken.
QStringList qt_name_filters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
    return out;
}

}  // namespace

// ---- ProgressModel

int ProgressModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has children, so a valid parent yields no rows; the count is read
    // from whichever list is attached, the run's or the kept copy.
    return parent.isValid() ? 0 : list_->count();
}

QVariant ProgressModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the list's current count, so a view that has not been reset since
    // the list changed gets an empty value instead of a line read out of range.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_->count()) return {};
    return q(list_->line(index.row()));
}

void ProgressModel::attach(const ProgressList* list) {
    // The reset brackets the pointer swap so attached views drop every cached row and query
    // rowCount again from the new list.
    beginResetModel();
    list_ = list;
    endResetModel();
}

void ProgressModel::detach() {
    beginResetModel();
    // Copying only when a foreign list is attached keeps its last lines after that list is
    // destroyed; detaching twice never copies own_ onto itself.
    if (list_ != &own_) own_ = *list_;
    list_ = &own_;
    endResetModel();
}

void ProgressModel::refresh() {
    // The attached list changes in place without per-row signals, so an empty reset is what makes
    // the views read every row again.
    beginResetModel();
    endResetModel();
}

// ---- ProgressView

class RowDelegate : public QStyledItemDelegate {
  public:
    // Parented to the view, so the view's destruction deletes it.
    explicit RowDelegate(ProgressView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Keeps the style's width but forces every row to the view's computed row_height_; with
        // uniform item sizes this one hint sets the height of all rows.
        return {s.width(), view_->row_height_};
    }

  private:
    ProgressView* view_;
};

void ProgressView::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    // 24 rows fill the view, never smaller than the font's line.
    row_height_ = std::max(fontMetrics().height(), viewport()->height() / ProgressList::kVisible);
    // Lays the items out again so existing rows take the new height at once.
    doItemsLayout();
}

void ProgressView::show_from(int first_visible) {
    // The layout is redone first so the scroll bar's range covers rows added since the last reset;
    // with per-item scrolling its value is a row index, so first_visible becomes the top row
    // shown.
    doItemsLayout();
    verticalScrollBar()->setValue(first_visible);
}

// ---- WindowConsole

void WindowConsole::line_added(const ProgressList&, const std::string&) {
    // The first line always paints, since the timer starts invalid; later lines paint only once 40
    // ms have passed, so lines written at 0, 15 and 45 ms paint at 0 and 45.
    if (!since_paint_.isValid() || since_paint_.elapsed() >= kPaintIntervalMs) {
        window_.show_progress();
        // Lets the repaint happen without handling clicks or keys, so the menus cannot act in the
        // middle of the run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        since_paint_.restart();
    }
}

int16_t WindowConsole::ask(const std::string& message, int16_t kind, const std::string& caption) {
    // The list is brought up to date before the modal dialog, so the question appears beside every
    // line written so far.
    window_.show_progress();
    int16_t answer = ask_modal(q(message), kind, q(caption), &window_);
    // Restarting after the answer makes the next repaint wait a full interval from the dialog's
    // close.
    since_paint_.restart();
    return answer;
}

void WindowConsole::diagnostic(const std::string& text) {
    // Flushed at once so the text reaches stderr even if the program ends right after.
    std::cerr << "pna-gui: " << text << '\n' << std::flush;
    // Kept on the window for last_diagnostic and shown in the status bar until the next run clears
    // it.
    window_.diagnostic_ = q(text);
    window_.statusBar()->showMessage(window_.diagnostic_);
}

void WindowConsole::process_events() {
    window_.show_progress();
    // Unlike line_added, this pump also handles user input.
    QCoreApplication::processEvents();
    since_paint_.restart();
}

// ---- Mesoutfrm

Mesoutfrm::Mesoutfrm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // The title-only window flags leave no close, minimise or maximise button on platforms that
    // honour the hints; closing goes through closeEvent's gate.
    setObjectName(QStringLiteral("mesoutfrm"));
    setWindowTitle(QString::fromUtf8("管路網水理計算プログラム"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Label1 = new QLabel(QString::fromUtf8("実行状況"), central);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameShape(QFrame::Box);
    Label1->setFrameShadow(QFrame::Plain);
    QFont label_font;
    // The families are tried in order, falling back to commonly installed Japanese gothic fonts
    // where the first is absent.
    label_font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                            QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                            QStringLiteral("IPAGothic")});
    label_font.setPointSizeF(11.25);
    label_font.setBold(true);
    Label1->setFont(label_font);
    // Never shorter than 25 pixels, and taller when the font's line plus 6 pixels needs more.
    Label1->setFixedHeight(std::max(25, QFontMetrics(label_font).height() + 6));  // 375 twips

    linelst = new ProgressView(central);
    linelst->setObjectName(QStringLiteral("linelst"));
    linelst->setItemDelegate(new RowDelegate(linelst));
    linelst->setModel(&model_);
    linelst->setUniformItemSizes(true);
    linelst->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    linelst->setSelectionMode(QAbstractItemView::NoSelection);
    linelst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    linelst->setFocusPolicy(Qt::NoFocus);
    linelst->setTextElideMode(Qt::ElideNone);
    QFont list_font;
    list_font.setFamilies({QString::fromUtf8("ＭＳ 明朝"), QStringLiteral("MS Mincho"),
                           QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP"),
                           QStringLiteral("Noto Sans Mono CJK JP")});
    list_font.setPointSizeF(14.25);
    linelst->setFont(list_font);
    linelst->setStyleSheet(QStringLiteral(
        "QListView { background-color: rgb(68, 68, 68); color: rgb(224, 224, 192); }"));

    layout->addWidget(Label1);
    layout->addWidget(linelst, 1);
    setCentralWidget(central);
    // The menu bar's height is added so the area under it keeps the designed size.
    resize(1017, 732 + menuBar()->sizeHint().height());  // 15255 by 10980 twips

    fmenu = menuBar()->addMenu(QString::fromUtf8("ファイル"));
    fmenu->setObjectName(QStringLiteral("fmenu"));
    fmenu_open = fmenu->addAction(QString::fromUtf8("ファイルを開く"));
    fmenu_open->setObjectName(QStringLiteral("fmenu_open"));
    fmenu->addSeparator();
    fmenu_prset = fmenu->addAction(QString::fromUtf8("プリンタ設定"));
    fmenu_prset->setObjectName(QStringLiteral("fmenu_prset"));
    // The printer-setup command stays in the menu but is hidden and disabled, along with the
    // separator after it.
    fmenu_prset->setVisible(false);
    fmenu_prset->setEnabled(false);
    fmenu->addSeparator()->setVisible(false);
    fmenu_exit = fmenu->addAction(QString::fromUtf8("管路網終了"));
    fmenu_exit->setObjectName(QStringLiteral("fmenu_exit"));

    emenu = menuBar()->addMenu(QString::fromUtf8("実行"));
    emenu->setObjectName(QStringLiteral("emenu"));
    emenu_start = emenu->addAction(QString::fromUtf8("計算開始"));
    emenu_start->setObjectName(QStringLiteral("emenu_start"));

    hmenu = menuBar()->addMenu(QString::fromUtf8("ヘルプ"));
    hmenu->setObjectName(QStringLiteral("hmenu"));
    // Not collapsible, so the leading separator before the version entry still shows.
    hmenu->setSeparatorsCollapsible(false);
    hmenu->addSeparator();
    hmenu_ver = hmenu->addAction(QString::fromUtf8("バージョン情報"));
    hmenu_ver->setObjectName(QStringLiteral("hmenu_ver"));

    connect(fmenu_open, &QAction::triggered, this, &Mesoutfrm::fmenu_open_Click);
    connect(fmenu_exit, &QAction::triggered, this, &Mesoutfrm::fmenu_exit_Click);
    connect(emenu_start, &QAction::triggered, this, &Mesoutfrm::emenu_start_Click);
    connect(hmenu_ver, &QAction::triggered, this, &Mesoutfrm::hmenu_ver_Click);
}

void Mesoutfrm::set_data_path(const std::string& path) {
    data_path_ = path;
    // The label shows the fixed heading, a run of spaces, then the path.
    Label1->setText(QString::fromUtf8("実行状況        ") + q(path));
}

void Mesoutfrm::fmenu_open_Click() {
    // Ignored while a run is going, so the data path cannot change under it.
    if (running_) return;
    QFileDialog dialog(this, QString::fromUtf8("ファイルを開く"));
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    // Qt's own dialog, the same on every desktop (and drivable in tests).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters = qt_name_filters(QString::fromUtf8(kOpenFilter));
    dialog.setNameFilters(filters);
    // The data-file filter, first in the list, is the one preselected.
    dialog.selectNameFilter(filters.front());
    if (dialog.exec() != QDialog::Accepted) return;  // cancelled: nothing changes
    QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return;
    QByteArray path = files.front().toUtf8();
    // Stored as UTF-8 bytes, the same encoding q decodes for the label.
    set_data_path(std::string(path.constData(), static_cast<size_t>(path.size())));
}

void Mesoutfrm::fmenu_exit_Click() {
    // Set first so closeEvent accepts the close that follows; the event loop then ends with status
    // 0.
    closing_ = true;
    close();
    QCoreApplication::exit(0);
}

void Mesoutfrm::emenu_start_Click() {
    if (running_) return;
    // Set before anything else, so a trigger arriving during the run's event pumping returns at
    // once.
    running_ = true;
    // The window takes no commands while the run lasts; the run ends the program.
    menuBar()->setEnabled(false);
    statusBar()->clearMessage();
    // Console and run live in this stack frame; execute_run blocks here while the console's event
    // pumping keeps the window painted.
    WindowConsole console(*this);
    Run run(console);
    run.d.data_path = data_path_;
    run.out.printer_factory = qtprint::make_printer_factory(run.out);
    // While the run lasts, the view reads the run's progress list directly.
    model_.attach(&run.out.progress());
    RunEnd end = execute_run(run);
    // Detached before the run goes out of scope at the end of this method, so the model keeps a
    // copy instead of a pointer into a destroyed list.
    model_.detach();
    show_progress();
    // Starts at 1, so a reason not covered by the switch ends as an error.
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

void Mesoutfrm::hmenu_ver_Click() {
    // Parented to the window, which owns it; each choice opens another non-modal copy.
    auto* about = new FrmAbout(this);
    about->show();
}

void Mesoutfrm::show_progress() {
    // Resets the model, then scrolls so the model's first_visible row is at the top.
    model_.refresh();
    linelst->show_from(model_.first_visible());
}

void Mesoutfrm::closeEvent(QCloseEvent* e) {
    // Closed only through the menu.
    if (closing_) {
        e->accept();
    } else {
        e->ignore();
    }
}

}  // namespace pna::gui
