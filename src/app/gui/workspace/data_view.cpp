/*
 * Shows a data document as tabbed sheets of section tables, with the checker's findings in a list
 * beside them. open() reads a data file or converts a workbook into doc_, and rebuild() turns
 * data_sheets(doc_) into one SectionModel and view per section. Each model holds a reference to
 * doc_, so the tables are cleared before doc_ is replaced. A keystroke goes through
 * LiveEditDelegate to SectionModel::setData and DataDocument::set_field, and the model's edited
 * signal restarts the single-shot timer that calls check_now. Saving writes the document's bytes,
 * or writes a new workbook and reloads the tables from the book as it reads back.
 */
#include "app/gui/workspace/data_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/gui/qt_text.h"
#include "io/file_checks.h"
#include "prep/check/checker.h"
#include "prep/workbook/workbook_tools.h"
#include "prep/workbook/xlsx_book.h"

namespace pna::gui {

namespace {

// Background of a cell whose field the document reports as changed since the last save.
const QColor kEditedCell(255, 243, 170);
// Carries a file line, both in the models' data and on the findings' list items; show_line reads
// it back from a clicked finding.
constexpr int kLineRole = Qt::UserRole;

// Every keystroke in a cell goes into the document at once, so that the
// findings follow the typing (after the pause of DataView::kCheckDelayMs).
class LiveEditDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base editor is kept; only a QLineEdit editor gets the per-keystroke commit.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // createEditor is const, but the connection needs a non-const receiver through which
            // commitData can be emitted.
            auto* self = const_cast<LiveEditDelegate*>(this);
            // textEdited fires only for the user's typing, not for the text the view loads into
            // the editor, so opening an editor commits nothing.
            connect(line, &QLineEdit::textEdited, self,
                    [self, line] { emit self->commitData(line); });
        }
        return editor;
    }
};

}  // namespace

// ---- SectionModel

SectionModel::SectionModel(DataDocument& doc, SectionTable table, DataSource source,
                           QObject* parent)
    : QAbstractTableModel(parent), doc_(doc), table_(std::move(table)), source_(source) {}

int SectionModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(table_.cells.size());
}

int SectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.headings.size());
}

int SectionModel::field_at(int row, int column) const {
    // Cells beyond the end of a short row give -1, like the cells table_ fills with -1.
    if (row < 0 || row >= rowCount() || column < 0) return -1;
    const auto& r = table_.cells[static_cast<size_t>(row)];
    return column < static_cast<int>(r.size()) ? r[static_cast<size_t>(column)] : -1;
}

int SectionModel::line_of_row(int row) const {
    // The first cell holding a field gives the line; a row whose cells all hold -1 gives 0.
    for (int c = 0; c < columnCount(); ++c)
        if (const int f = field_at(row, c); f >= 0)
            return doc_.fields()[static_cast<size_t>(f)].line;
    return 0;
}

bool SectionModel::counted_from_rows(int row, int column) const {
    // Only one-record sections hold counts, their fields once each in order.
    return source_ == DataSource::Workbook && row == 0 &&
           is_count_item(table_.section, static_cast<size_t>(column));
}

QVariant SectionModel::data(const QModelIndex& index, int role) const {
    // A cell without a field shows nothing in any role.
    const int f = field_at(index.row(), index.column());
    if (f < 0) return {};
    const DataField& field = doc_.fields()[static_cast<size_t>(f)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return q(field.text);
        case Qt::BackgroundRole:
            // Whether a field is changed is decided by the document, so a cell stays highlighted
            // until mark_saved.
            return doc_.field_edited(static_cast<size_t>(f)) ? QVariant(kEditedCell) : QVariant();
        case Qt::ForegroundRole:
            return counted_from_rows(index.row(), index.column()) ? QVariant(QColor(Qt::gray))
                                                                  : QVariant();
        case Qt::ToolTipRole:
            return counted_from_rows(index.row(), index.column())
                       ? QVariant(u("ワークブックではこの数を表の行から数えます。"
                                    "表計算ソフトで行を足すか除いてください"))
                       : QVariant();
        case kLineRole:
            return field.line;
        default:
            return {};
    }
}

// Edits are checked in order: counts a workbook derives from rows are refused first, then the
// document refuses texts it cannot hold; neither case changes the document.
bool SectionModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = field_at(index.row(), index.column());
    if (role != Qt::EditRole || f < 0) return false;
    if (counted_from_rows(index.row(), index.column())) {
        // The refusal reuses the cell's tooltip text through data(), so the message and the
        // tooltip always match.
        emit refused(index.data(Qt::ToolTipRole).toString());
        return false;
    }
    try {
        // set_field may quote the text, so the cell shows the field as the document now holds it.
        doc_.set_field(static_cast<size_t>(f), utf8(value.toString()));
    } catch (const std::exception& e) {
        emit refused(q(e.what()));
        return false;
    }
    // dataChanged repaints the cell, including its edited background; edited lets the view
    // schedule a check.
    emit dataChanged(index, index);
    emit edited();
    return true;
}

Qt::ItemFlags SectionModel::flags(const QModelIndex& index) const {
    const int f = field_at(index.row(), index.column());
    if (f < 0) return Qt::NoItemFlags;
    // A field with place -1 sits where its line does not split, so it is shown but not editable.
    if (doc_.fields()[static_cast<size_t>(f)].place < 0 ||
        counted_from_rows(index.row(), index.column()))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant SectionModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Columns are headed by the field names; rows by record number for a workbook, or by the file
    // line of the row's first field.
    if (o == Qt::Horizontal)
        return section < columnCount() ? QVariant(q(table_.headings[static_cast<size_t>(section)]))
                                       : QVariant();
    if (section >= rowCount()) return {};
    if (source_ == DataSource::Workbook) return section + 1;
    return u("行 ") + QString::number(line_of_row(section));
}

// ---- DataView

DataView::DataView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("data_view"));
    // The question defaults to No, so pressing Enter does not overwrite a file.
    confirm = [this](const QString& question) {
        return QMessageBox::question(this, u("保存"), question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("data_splitter"));
    sheets = new QTabWidget(splitter);
    sheets->setObjectName(QStringLiteral("data_sheets"));
    sheets->setDocumentMode(true);
    auto* side = new QWidget(splitter);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(0, 0, 0, 0);
    state_label = new QLabel(side);
    state_label->setObjectName(QStringLiteral("data_state"));
    state_label->setWordWrap(true);
    findings = new QListWidget(side);
    findings->setObjectName(QStringLiteral("findings"));
    findings->setWordWrap(true);
    side_layout->addWidget(new QLabel(u("チェックの結果"), side));
    side_layout->addWidget(findings, 1);
    side_layout->addWidget(state_label);
    splitter->addWidget(sheets);
    splitter->addWidget(side);
    // The sheets get three parts of the width for each part the findings get.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    // Each edit restarts this single-shot timer, so the check runs kCheckDelayMs after the last
    // keystroke.
    check_timer_.setSingleShot(true);
    check_timer_.setInterval(kCheckDelayMs);
    connect(&check_timer_, &QTimer::timeout, this, &DataView::check_now);
    connect(findings, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { show_line(item->data(kLineRole).toInt()); });
    // Clicking and activating both jump to the line, so a single click is enough.
    connect(findings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { show_line(item->data(kLineRole).toInt()); });
}

DataView::~DataView() {
    // The tables go while the document lives: an open editor hands its text
    // to the document as it closes.
    for (const Table& t : tables_) t.model->disconnect(this);
    // Deleting the splitter in the body removes the sheets, views and their open editors before
    // members such as doc_ are destroyed; the disconnect before it keeps their closing commits
    // from reaching this view's slots.
    delete splitter;
}

void DataView::open(const std::filesystem::path& data_file) {
    // The old models refer to doc_, so they go before doc_ is reassigned below.
    clear_tables();
    path_ = data_file;
    readable_ = false;
    workbook_ = prep::is_workbook_path(data_file);
    book_ = {};
    open_error_.clear();
    // A failed read leaves an empty document, not the previously opened one.
    doc_ = DataDocument();
    if (workbook_) {
        open_workbook();
    } else {
        try {
            doc_ = DataDocument::read(data_file);
            readable_ = true;
        } catch (const std::exception& e) {
            open_error_ = e.what();
        }
    }
    // With readable_ still false, rebuild shows no tables and check_now lists open_error_ alone.
    rebuild();
    check_now();
}

// The workbook is read through the conversion a run reads it with; the
// tables edit the data text it makes. A book with problems shows them alone,
// since its text is not usable.
void DataView::open_workbook() {
    try {
        book_ = prep::data_from_book(prep::read_xlsx(path_));
    } catch (const std::exception& e) {
        open_error_ = e.what();
        return;
    }
    // A book with problems leaves readable_ false and doc_ empty; check_now lists the problems.
    if (!book_.problems.empty()) return;
    doc_ = DataDocument::from_text(book_.data_text);
    readable_ = true;
}

namespace {

// The height of a table with every row showing.
int full_height(QTableView* view) {
    // Room for the horizontal scroll bar is counted whether or not it shows.
    return view->horizontalHeader()->sizeHint().height() + view->verticalHeader()->length() +
           2 * view->frameWidth() + view->horizontalScrollBar()->sizeHint().height();
}

// The rows a table before the last of its sheet shows at most; it scrolls
// beyond.
constexpr int kMostRowsShown = 12;

}  // namespace

// The tables go before the document they show is replaced: an open editor
// hands its text to its table's document as it closes.
void DataView::clear_tables() {
    // The current tab is remembered so that a rebuild, such as the one after a workbook save,
    // shows the same sheet again.
    if (sheets->count() > 0) shown_sheet_ = sheets->currentIndex();
    current_table_ = nullptr;
    for (const Table& t : tables_) t.model->disconnect(this);
    while (sheets->count() > 0) {
        QWidget* page = sheets->widget(0);
        sheets->removeTab(0);
        // Deleting a page deletes its views; the models are children of DataView and are deleted
        // separately below.
        delete page;
    }
    for (const Table& t : tables_) delete t.model;
    tables_.clear();
}

void DataView::rebuild() {
    clear_tables();
    if (!readable_) return;
    const DataSource source = workbook_ ? DataSource::Workbook : DataSource::DataFile;
    for (SheetTables& sheet : data_sheets(doc_)) {
        auto* scroll = new QScrollArea(sheets);
        scroll->setObjectName(q(sheet.sheet));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* page = new QWidget(scroll);
        auto* column = new QVBoxLayout(page);
        const int tab = sheets->addTab(scroll, q(sheet.sheet));
        for (size_t k = 0; k < sheet.tables.size(); ++k) {
            auto* title = new QLabel(q(sheet.tables[k].title), page);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            const DataSection section = sheet.tables[k].section;
            // The model keeps a reference to doc_, which must not be reassigned while the model
            // exists.
            auto* model = new SectionModel(doc_, std::move(sheet.tables[k]), source, this);
            auto* view = new QTableView(page);
            view->setModel(model);
            view->setItemDelegate(new LiveEditDelegate(view));
            view->setObjectName(q(section_name(section)));
            view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
            view->horizontalHeader()->setDefaultSectionSize(72);
            view->resizeColumnsToContents();
            const bool last = k + 1 == sheet.tables.size();
            // For example, a 30-row table that is not the last of its sheet is given its header,
            // frame, scroll bar and 12 rows; as the last table it may grow from that height up to
            // all 30 rows.
            const int rows_shown = std::min(model->rowCount(), kMostRowsShown);
            // The full length of the vertical header is swapped for rows_shown rows of the default
            // height.
            const int height = full_height(view) - view->verticalHeader()->length() +
                               rows_shown * view->verticalHeader()->defaultSectionSize();
            // The last table takes the room left on the sheet, up to its rows.
            if (last) {
                view->setMinimumHeight(std::min(height, full_height(view)));
                view->setMaximumHeight(full_height(view));
            } else {
                view->setFixedHeight(height);
            }
            column->addWidget(title);
            column->addWidget(view, last ? 1 : 0);
            connect(model, &SectionModel::edited, this, &DataView::schedule_check);
            connect(model, &SectionModel::refused, this, &DataView::message);
            tables_.push_back({model, view, tab});
        }
        // The trailing stretch keeps the tables at the top when they are shorter than the page.
        column->addStretch(0);
        scroll->setWidget(page);
    }
    // The remembered tab is restored only if the new document still has that many sheets.
    if (shown_sheet_ >= 0 && shown_sheet_ < sheets->count()) sheets->setCurrentIndex(shown_sheet_);
}

QTableView* DataView::table(DataSection section) const {
    // The first table of the section is returned.
    for (const Table& t : tables_)
        if (t.model->table().section == section) return t.view;
    return nullptr;
}

bool DataView::edited() const {
    // An unreadable document never counts as edited, so saving and running do not ask about it.
    return readable_ && doc_.edited();
}

void DataView::schedule_check() {
    state_label->setText(u("変更があります (保存していません)"));
    check_timer_.start();
}

// Where a finding is: the line of a data file, the sheet and row of a workbook.
QString DataView::finding_place(int line) const {
    if (line <= 0) return {};
    // For a data file the finding is placed by line; a workbook line is mapped to its sheet and
    // row, and a line with no place gets no prefix.
    if (!workbook_) return QString::number(line) + u(" 行目: ");
    const std::string where = book_.place_of_line(line);
    return where.empty() ? QString() : q(where) + u(": ");
}

void DataView::check_now() {
    // A check made now cancels a pending one, so the same findings are not made twice.
    check_timer_.stop();
    findings->clear();
    auto add = [this](const QString& text, int line, bool warning) {
        auto* item = new QListWidgetItem(text, findings);
        item->setData(kLineRole, line);
        item->setForeground(warning ? QColor(150, 100, 0) : QColor(190, 0, 0));
    };
    // An open error replaces every other finding, and the state shows no count.
    if (!open_error_.empty()) {
        add(q(open_error_), 0, false);
        state_label->setText(u("読めません"));
        emit checked();
        return;
    }
    int errors = 0;
    // What the workbook's conversion found: the problems, with which the
    // book shows no tables, and the warnings.
    for (const std::string& p : book_.problems) add(q(p), 0, false), ++errors;
    for (const std::string& w : book_.warnings) add(u("(注意) ") + q(w), 0, true);
    if (readable_) {
        prep::LineName line_name;
        // For a workbook the checker names lines by their place in the book.
        if (workbook_) line_name = [this](int line) { return book_.place_of_line(line); };
        for (const prep::Problem& p : prep::check_data_text(doc_.text(), line_name)) {
            add(finding_place(p.line) + (p.warning ? u("(注意) ") : QString()) + q(p.text), p.line,
                p.warning);
            if (!p.warning) ++errors;
        }
    }
    // This item carries no line, so clicking it reads 0 and show_line does nothing.
    if (findings->count() == 0) new QListWidgetItem(u("問題はありません"), findings);
    QString state;
    if (!readable_)
        state = u("ワークブックに問題があるため表を開けません");
    else
        state = edited() ? u("変更があります (保存していません)") : u("保存済み");
    state += u("　問題 ") + QString::number(errors) + u(" 件");
    if (readable_ && workbook_)
        state +=
            u("\nワークブックは保存のとき表のデータから書き直されます (書式や表の外のセルは"
              "残りません)");
    state_label->setText(state);
    emit checked();
}

void DataView::show_line(int line) {
    if (line <= 0) return;
    // The field read first on the line, or for a line without one shown (a
    // header, a blank line) the first read after it: fields are numbered in
    // reading order, which is the order of the lines.
    const Table* best = nullptr;
    QModelIndex at;
    int best_field = -1;
    for (const Table& t : tables_)
        for (int row = 0; row < t.model->rowCount(); ++row)
            for (int c = 0; c < t.model->columnCount(); ++c) {
                const int f = t.model->field_at(row, c);
                if (f < 0 || doc_.fields()[static_cast<size_t>(f)].line < line) continue;
                if (!best || f < best_field) {
                    best = &t;
                    at = t.model->index(row, c);
                    best_field = f;
                }
            }
    if (!best) return;
    sheets->setCurrentIndex(best->sheet);
    best->view->setCurrentIndex(at);
    best->view->scrollTo(at);
    best->view->setFocus();
    // The scroll area is moved so the chosen table is in view on its page.
    if (auto* scroll = qobject_cast<QScrollArea*>(sheets->widget(best->sheet)))
        scroll->ensureWidgetVisible(best->view);
    current_table_ = best->view;
}

bool DataView::set_field(DataSection section, int row, int column, const QString& text) {
    for (const Table& t : tables_) {
        if (t.model->table().section != section) continue;
        // Only the first table of the section is tried; a cell without a field is refused before
        // setData.
        if (t.model->field_at(row, column) < 0) return false;
        return t.model->setData(t.model->index(row, column), text, Qt::EditRole);
    }
    return false;
}

bool DataView::save_asking() {
    // With nothing edited nothing is written, and the result counts as saved.
    if (!edited()) {
        emit message(u("データに変更はありません"));
        return true;
    }
    return workbook_ ? save_workbook() : save_data_file();
}

bool DataView::save_data_file() {
    if (!confirm(u("データファイル ") + q(path_.string()) + u(" を上書きしますか。"))) return false;
    try {
        write_file_atomically(path_, doc_.bytes(), true);
    } catch (const std::exception& e) {
        emit message(u("保存できません: ") + q(e.what()));
        return false;
    }
    // After mark_saved no field counts as edited, so every cell of every table is repainted to
    // drop its highlight.
    doc_.mark_saved();
    for (const Table& t : tables_)
        emit t.model->dataChanged(t.model->index(0, 0), t.model->index(t.model->rowCount() - 1,
                                                                       t.model->columnCount() - 1));
    after_save(u("保存しました: ") + q(path_.string()));
    return true;
}

// A workbook is written anew from the data, as --data-to-xlsx writes one: the
// question says so, and what the book cannot hold, before anything is
// replaced. A book that would not read back is not written.
bool DataView::save_workbook() {
    prep::BookOfText made;
    try {
        // The book is made before the question, so its warnings can be shown and nothing is
        // replaced if making it fails.
        made = prep::book_of_text(doc_.text(), book_.existing_pipes);
    } catch (const std::exception& e) {
        emit message(u("保存できません: ") + q(e.what()).replace(u("\n"), u(" / ")));
        return false;
    }
    QString question =
        u("ワークブック ") + q(path_.string()) +
        u(" を上書きしますか。\n\nワークブックは表のデータから新しく書き直されます。"
          "セルの書式、式、表の外に書いたもの、説明シートへの書き込みは残りません。");
    if (!made.warnings.empty()) {
        question += u("\n\nワークブックに入らないもの:");
        for (const std::string& w : made.warnings) question += u("\n") + q(w);
    }
    // Declining leaves the book on disk and the edits in the tables.
    if (!confirm(question)) return false;
    try {
        prep::write_xlsx(made.book, path_);
    } catch (const std::exception& e) {
        emit message(u("保存できません: ") + q(e.what()));
        return false;
    }
    // The tables now show the data as the saved book reads.
    clear_tables();
    book_ = std::move(made.read_back);
    doc_ = DataDocument::from_text(book_.data_text);
    rebuild();
    after_save(u("ワークブックを書き直しました: ") + q(path_.string()));
    return true;
}

void DataView::after_save(const QString& what) {
    emit message(what);
    // Checking again updates the state label to show the data as saved.
    check_now();
}

bool DataView::save_before_run() {
    // A save is asked for only when there are edits; the run goes ahead only if they were saved.
    return !edited() || save_asking();
}

}  // namespace pna::gui
