// A table of values for the results view: numbers shown with the report's
// decimals and sorted by their value, rows that changed against the run
// before shaded, and a key per row (a node name or a pipe key) to find a row
// from the map.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

namespace pna::gui {

struct ValueColumn {
    QString title;
    int decimals = -1;  // -1: text
};

// A cell: text, or a number with the column's decimals; empty when absent.
using ValueCell = QVariant;

struct ValueRow {
    std::string key;
    std::vector<ValueCell> cells;
    QColor shade;      // invalid: none
    QString category;  // what a filter selects by (the verdict)
};

class ValueTableModel : public QAbstractTableModel {
  public:
    explicit ValueTableModel(std::vector<ValueColumn> columns, QObject* parent = nullptr)
        : QAbstractTableModel(parent), columns_(std::move(columns)) {}
    void set_rows(std::vector<ValueRow> rows);
    const std::vector<ValueRow>& rows() const { return rows_; }
    int row_of(const std::string& key) const;  // -1 when none

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kCategoryRole = Qt::UserRole + 2;

  private:
    std::vector<ValueColumn> columns_;
    std::vector<ValueRow> rows_;
};

// Keeps the rows whose category is one of the allowed (all when none given).
class CategoryFilter : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void allow(QStringList categories);

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

  private:
    QStringList allowed_;
};

}  // namespace pna::gui
