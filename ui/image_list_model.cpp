/*
 * Backs the table with three parallel vectors: paths_ for column 0, cells_ for columns 1 to 4, and
 * optional tips_ for tooltips. setRows resets the whole model. setCell changes one cell and
 * signals only that index.
 */
#include "ui/image_list_model.h"

void CImageListModel::setRows(std::vector<QString> paths, std::vector<QString> tips) {
    beginResetModel();
    paths_ = std::move(paths);
    tips_ = std::move(tips);
    // cells_ always has one entry per path, so cell() and setCell need only check the row against
    // paths_.
    cells_.assign(paths_.size(), {});
    endResetModel();
}

void CImageListModel::setCell(int row, int column, const QString& text) {
    // Column 0 cannot be set. Rows or columns out of range are ignored without a signal.
    if (row < 0 || size_t(row) >= paths_.size() || column < 1 || column > 4) return;
    QString& c = cells_[size_t(row)][size_t(column - 1)];
    // Setting the same text emits nothing, so the view does not repaint.
    if (c == text) return;
    c = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

QString CImageListModel::cell(int row, int column) const {
    if (row < 0 || size_t(row) >= paths_.size()) return {};
    // Column c of 1 or more is read from cells_[row][c - 1]; column 2 is the second slot.
    return column == 0 ? paths_[size_t(row)] : cells_[size_t(row)][size_t(column - 1)];
}

int CImageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(paths_.size()); }

int CImageListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant CImageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    // tips_ may be shorter than the rows (it is empty by default); rows past its end show no
    // tooltip.
    if (role == Qt::ToolTipRole && index.column() == 0 && size_t(index.row()) < tips_.size())
        return tips_[size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return {};
}

QVariant CImageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* headings[] = {"Image file", "Width", "Height", "New Width", "New Height"};
    if (orientation != Qt::Horizontal || section < 0 || section > 4) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(headings[section]);
    // The headings use the same alignment as the cells: left for the file, right for the numbers.
    if (role == Qt::TextAlignmentRole) return int(section == 0 ? Qt::AlignLeft : Qt::AlignRight);
    return {};
}
