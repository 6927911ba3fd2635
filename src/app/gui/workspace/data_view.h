// The data file as tables: one sheet per section of the file, a row per line
// and a column per field, every field editable. The checker's findings stand
// beside the sheets and follow the edits; a finding selects its line.
// Saving writes only the edited fields into the file.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/gui/workspace/data_document.h"

class QLabel;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTableView;

namespace pna::gui {

// One section of the document: its lines as rows, their fields as columns.
class SectionModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    SectionModel(DataDocument& doc, const std::string& section, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // The row of a file line; -1 when the section has no field on it.
    int row_of_line(int line) const;
    // The field shown in a cell; -1 when none.
    int field_at(int row, int column) const;

  signals:
    void edited();
    void refused(const QString& why);

  private:
    DataDocument& doc_;
    std::vector<int> lines_;                 // file line of each row
    std::vector<std::vector<size_t>> rows_;  // field numbers of each row
    int columns_ = 0;
};

class DataView : public QWidget {
    Q_OBJECT
  public:
    explicit DataView(QWidget* parent = nullptr);
    ~DataView() override;

    // Shows the data file; a workbook or a file that cannot be read shows why.
    void open(const std::filesystem::path& data_file);
    bool edited() const;
    const DataDocument& document() const { return doc_; }

    // Saves the edits after asking whether to replace the file. False when
    // the user declines or the file cannot be written.
    bool save_asking();
    // Before a run: true when there is nothing to save or the edits were saved.
    bool save_before_run();

    // Sets a field as typing into its cell does; for tests and tools.
    bool set_field(const std::string& section, int line, int place, const QString& text);
    // Shows the checker's findings now (they normally follow an edit after a pause).
    void check_now();
    // Selects the cell of a file line, in the sheet of its section.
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
    void rebuild();
    void schedule_check();
    std::filesystem::path path_;
    DataDocument doc_;
    std::vector<std::pair<std::string, SectionModel*>> models_;
    std::vector<QTableView*> views_;
    QTimer check_timer_;
    bool readable_ = false;
};

}  // namespace pna::gui
