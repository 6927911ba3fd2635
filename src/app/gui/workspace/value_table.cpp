/*
 * ValueTableModel keeps a fixed column list and a row vector that set_rows replaces as a whole.
 * data renders each cell by role: display text, raw sort value, alignment, shade, key or category.
 * CategoryFilter sits on top as a proxy and hides rows by the category string it reads through
 * kCategoryRole.
 */
#include "app/gui/workspace/value_table.h"

namespace pna::gui {

void ValueTableModel::set_rows(std::vector<ValueRow> rows) {
    // The reset brackets the swap so attached views and proxies drop their indexes and row counts
    // before rows_ changes.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ValueTableModel::row_of(const std::string& key) const {
    // Linear scan; with duplicate keys the first matching row wins.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key) return static_cast<int>(i);
    return -1;
}

int ValueTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ValueTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ValueTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const ValueRow& row = rows_[static_cast<size_t>(index.row())];
    const ValueColumn& col = columns_[static_cast<size_t>(index.column())];
    // A row with fewer cells than columns shows the missing ones as empty, through an invalid
    // QVariant.
    const ValueCell& cell = index.column() < static_cast<int>(row.cells.size())
                                ? row.cells[static_cast<size_t>(index.column())]
                                : ValueCell();
    switch (role) {
        case Qt::DisplayRole:
            if (!cell.isValid()) return QString();
            // Numeric column: fixed decimals, so 12.3456 with decimals 2 shows "12.35".
            if (col.decimals >= 0) return QString::number(cell.toDouble(), 'f', col.decimals);
            return cell.toString();
        case kSortRole:
            // The raw variant goes to sorting, so numbers compare by value, not by their display
            // text.
            return cell;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(col.decimals >= 0 ? Qt::AlignRight | Qt::AlignVCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            return row.shade.isValid() ? QVariant(row.shade) : QVariant();
        case kKeyRole:
            return QString::fromStdString(row.key);
        case kCategoryRole:
            return row.category;
        default:
            return {};
    }
}

QVariant ValueTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    // The vertical header numbers rows from 1.
    if (o == Qt::Vertical) return section + 1;
    return section < columnCount() ? columns_[static_cast<size_t>(section)].title : QVariant();
}

void CategoryFilter::allow(QStringList categories) {
    allowed_ = std::move(categories);
    invalidateFilter();
}

bool CategoryFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    if (allowed_.isEmpty()) return true;
    // Column 0 is enough because data returns row.category for any valid column.
    const QModelIndex i = sourceModel()->index(row, 0, parent);
    return allowed_.contains(i.data(ValueTableModel::kCategoryRole).toString());
}

}  // namespace pna::gui
