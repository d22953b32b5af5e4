// The rows of the main list: the image file's relative path, then width, height, new
// width and new height as the window last set them. Row i is image i.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <vector>

class CImageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row: one per path, the other columns empty. The tips (the full paths)
    // show over the first column, whose text may be elided.
    void setRows(std::vector<QString> paths, std::vector<QString> tips = {});
    // Sets the text of column 1 to 4 of a row.
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<QString> paths_;
    std::vector<QString> tips_;
    std::vector<std::array<QString, 4>> cells_;
};
