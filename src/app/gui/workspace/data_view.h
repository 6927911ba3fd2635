// The data file as tables, laid out as the data workbook: a tab per sheet,
// on it a table per section with its records as rows and the fields' names
// and units as column headings, every field editable. The checker's findings
// stand beside the sheets and follow the edits; a finding selects the cell of
// its line. A data file is saved with only the edited fields changed; a
// workbook (.xlsx) is read through the workbook's conversion and saved as a
// workbook made anew from the data.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/gui/workspace/data_document.h"
#include "app/gui/workspace/data_tables.h"
#include "prep/workbook/workbook.h"

class QLabel;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTableView;

namespace pna::gui {

// What the tables edit: the bytes of a data file, or the data text made from
// a workbook. A workbook's rows are headed with the record's number (the
// user never sees the lines of its text), and its counts that only size a
// table (ケース数, 管種数...), which the book takes from the rows, stay as
// they are.
enum class DataSource { DataFile, Workbook };

// One section of the document: its records as rows, their fields as columns.
class SectionModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    SectionModel(DataDocument& doc, SectionTable table, DataSource source, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    const SectionTable& table() const { return table_; }
    // The field shown in a cell; -1 when none.
    int field_at(int row, int column) const;
    // The file line of the first field of a row.
    int line_of_row(int row) const;
    // A count a workbook takes from the rows of its table.
    bool counted_from_rows(int row, int column) const;

  signals:
    void edited();
    void refused(const QString& why);

  private:
    DataDocument& doc_;
    SectionTable table_;
    DataSource source_;
};

class DataView : public QWidget {
    Q_OBJECT
  public:
    explicit DataView(QWidget* parent = nullptr);
    ~DataView() override;

    // Shows the data file or workbook; one that cannot be read shows why.
    void open(const std::filesystem::path& data_file);
    bool edited() const;
    bool is_workbook() const { return workbook_; }
    const DataDocument& document() const { return doc_; }

    // Saves the edits after asking whether to replace the file. False when
    // the user declines or the file cannot be written.
    bool save_asking();
    // Before a run: true when there is nothing to save or the edits were saved.
    bool save_before_run();

    // Sets the field in a cell of a section's table (row and column from 0)
    // as typing into the cell does; for tests and tools.
    bool set_field(DataSection section, int row, int column, const QString& text);
    // The table of a section; null when the file shows none.
    QTableView* table(DataSection section) const;
    // The table of the cell shown last by show_line; null before.
    QTableView* current_table() const { return current_table_; }
    // Shows the checker's findings now (they normally follow an edit after a pause).
    void check_now();
    // Selects the cell of a file line on its sheet: the first field on the
    // line, or for a line without one shown (a header, a blank line) the next.
    void show_line(int line);

    // Asks a question; tests replace it. Default: a message box.
    std::function<bool(const QString& question)> confirm;

    QSplitter* splitter;
    QTabWidget* sheets;
    QListWidget* findings;
    QLabel* state_label;

    // The pause after an edit before the findings are made again.
    static constexpr int kCheckDelayMs = 100;

  signals:
    void message(const QString& text);
    void checked();  // the findings are up to date

  private:
    struct Table {
        SectionModel* model;
        QTableView* view;
        int sheet;  // tab
    };
    void open_workbook();
    void clear_tables();
    void rebuild();
    void schedule_check();
    bool save_data_file();
    bool save_workbook();
    void after_save(const QString& what);
    QString finding_place(int line) const;

    std::filesystem::path path_;
    DataDocument doc_;
    bool readable_ = false;
    bool workbook_ = false;
    // A workbook: what its conversion said, and the sheet and row of every
    // line of the text made from it.
    prep::DataFromBook book_;
    std::string open_error_;
    std::vector<Table> tables_;
    QTableView* current_table_ = nullptr;
    int shown_sheet_ = -1;  // the tab shown when the tables were last cleared
    QTimer check_timer_;
};

}  // namespace pna::gui
