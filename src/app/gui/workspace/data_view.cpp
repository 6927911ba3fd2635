#include "app/gui/workspace/data_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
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

namespace pna::gui {

namespace {

const QColor kEditedCell(255, 243, 170);
constexpr int kLineRole = Qt::UserRole;

// Every keystroke in a cell goes into the document at once, so that the
// findings follow the typing (after the pause of DataView::kCheckDelayMs).
class LiveEditDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            auto* self = const_cast<LiveEditDelegate*>(this);
            connect(line, &QLineEdit::textEdited, self,
                    [self, line] { emit self->commitData(line); });
        }
        return editor;
    }
};

}  // namespace

// ---- SectionModel

SectionModel::SectionModel(DataDocument& doc, const std::string& section, QObject* parent)
    : QAbstractTableModel(parent), doc_(doc) {
    std::map<int, std::vector<size_t>> by_line;
    const auto& fields = doc_.fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].section == section) by_line[fields[i].line].push_back(i);
    for (auto& [line, list] : by_line) {
        lines_.push_back(line);
        columns_ = std::max(columns_, static_cast<int>(list.size()));
        rows_.push_back(std::move(list));
    }
}

int SectionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

int SectionModel::field_at(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return -1;
    const auto& r = rows_[static_cast<size_t>(row)];
    return column < static_cast<int>(r.size()) ? static_cast<int>(r[static_cast<size_t>(column)])
                                               : -1;
}

int SectionModel::row_of_line(int line) const {
    const auto it = std::find(lines_.begin(), lines_.end(), line);
    return it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin());
}

QVariant SectionModel::data(const QModelIndex& index, int role) const {
    const int f = field_at(index.row(), index.column());
    if (f < 0) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return q(doc_.fields()[static_cast<size_t>(f)].text);
        case Qt::BackgroundRole:
            return doc_.field_edited(static_cast<size_t>(f)) ? QVariant(kEditedCell) : QVariant();
        case kLineRole:
            return doc_.fields()[static_cast<size_t>(f)].line;
        default:
            return {};
    }
}

bool SectionModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = field_at(index.row(), index.column());
    if (role != Qt::EditRole || f < 0) return false;
    try {
        doc_.set_field(static_cast<size_t>(f), utf8(value.toString()));
    } catch (const std::exception& e) {
        emit refused(q(e.what()));
        return false;
    }
    emit dataChanged(index, index);
    emit edited();
    return true;
}

Qt::ItemFlags SectionModel::flags(const QModelIndex& index) const {
    if (field_at(index.row(), index.column()) < 0) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant SectionModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical)
        return section < rowCount()
                   ? QVariant(u("行 ") + QString::number(lines_[static_cast<size_t>(section)]))
                   : QVariant();
    return section + 1;
}

// ---- DataView

DataView::DataView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("data_view"));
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
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    check_timer_.setSingleShot(true);
    check_timer_.setInterval(kCheckDelayMs);
    connect(&check_timer_, &QTimer::timeout, this, &DataView::check_now);
    connect(findings, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { show_line(item->data(kLineRole).toInt()); });
    connect(findings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { show_line(item->data(kLineRole).toInt()); });
}

DataView::~DataView() {
    // The tables go while the document lives: an open editor hands its text
    // to the document as it closes.
    for (auto& [name, model] : models_) model->disconnect(this);
    delete splitter;
}

void DataView::open(const std::filesystem::path& data_file) {
    path_ = data_file;
    readable_ = false;
    doc_ = DataDocument();
    if (prep::is_workbook_path(data_file.string())) {
        rebuild();
        state_label->setText(
            u("ワークブックのデータは表では編集できません。ワークブックを表計算ソフトで編集してくだ"
              "さい"));
        return;
    }
    try {
        doc_ = DataDocument::read(data_file);
        readable_ = true;
    } catch (const std::exception& e) {
        state_label->setText(q(e.what()));
    }
    rebuild();
    check_now();
}

void DataView::rebuild() {
    const int shown = sheets->currentIndex();
    sheets->clear();
    for (QTableView* view : views_) delete view;
    for (auto& [name, model] : models_) delete model;
    models_.clear();
    views_.clear();
    if (!readable_) return;
    for (const std::string& section : doc_.sections()) {
        auto* model = new SectionModel(doc_, section, this);
        auto* view = new QTableView(sheets);
        view->setModel(model);
        view->setItemDelegate(new LiveEditDelegate(view));
        view->setObjectName(q(section));
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->horizontalHeader()->setDefaultSectionSize(72);
        connect(model, &SectionModel::edited, this, &DataView::schedule_check);
        connect(model, &SectionModel::refused, this, &DataView::message);
        sheets->addTab(view, q(section));
        models_.emplace_back(section, model);
        views_.push_back(view);
    }
    if (shown >= 0 && shown < sheets->count()) sheets->setCurrentIndex(shown);
}

bool DataView::edited() const {
    return readable_ && doc_.edited();
}

void DataView::schedule_check() {
    state_label->setText(u("変更があります (保存していません)"));
    check_timer_.start();
}

void DataView::check_now() {
    check_timer_.stop();
    findings->clear();
    if (!readable_) return;
    const std::vector<prep::Problem> problems = prep::check_data_text(doc_.text());
    int errors = 0;
    for (const prep::Problem& p : problems) {
        auto* item =
            new QListWidgetItem((p.line > 0 ? QString::number(p.line) + u(" 行目: ") : QString()) +
                                    (p.warning ? u("(注意) ") : QString()) + q(p.text),
                                findings);
        item->setData(kLineRole, p.line);
        if (!p.warning) ++errors;
        item->setForeground(p.warning ? QColor(150, 100, 0) : QColor(190, 0, 0));
    }
    if (problems.empty()) new QListWidgetItem(u("問題はありません"), findings);
    QString state = edited() ? u("変更があります (保存していません)") : u("保存済み");
    state += u("　問題 ") + QString::number(errors) + u(" 件");
    state_label->setText(state);
    emit checked();
}

void DataView::show_line(int line) {
    if (line <= 0) return;
    for (size_t i = 0; i < models_.size(); ++i) {
        const int row = models_[i].second->row_of_line(line);
        if (row < 0) continue;
        sheets->setCurrentIndex(static_cast<int>(i));
        QTableView* view = views_[i];
        const QModelIndex at = models_[i].second->index(row, 0);
        view->setCurrentIndex(at);
        view->scrollTo(at);
        view->setFocus();
        return;
    }
}

bool DataView::set_field(const std::string& section, int line, int place, const QString& text) {
    for (size_t i = 0; i < models_.size(); ++i) {
        if (models_[i].first != section) continue;
        SectionModel* m = models_[i].second;
        const int row = m->row_of_line(line);
        if (row < 0) return false;
        return m->setData(m->index(row, place), text, Qt::EditRole);
    }
    return false;
}

bool DataView::save_asking() {
    if (!edited()) {
        emit message(u("データに変更はありません"));
        return true;
    }
    if (!confirm(u("データファイル ") + q(path_.string()) + u(" を上書きしますか。"))) return false;
    try {
        write_file_atomically(path_, doc_.bytes(), true);
    } catch (const std::exception& e) {
        emit message(u("保存できません: ") + q(e.what()));
        return false;
    }
    doc_.mark_saved();
    for (auto& [name, model] : models_)
        emit model->dataChanged(model->index(0, 0),
                                model->index(model->rowCount() - 1, model->columnCount() - 1));
    emit message(u("保存しました: ") + q(path_.string()));
    check_now();
    return true;
}

bool DataView::save_before_run() {
    return !edited() || save_asking();
}

}  // namespace pna::gui
