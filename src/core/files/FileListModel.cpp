/*
 * Keeps two parallel string lists, the entry texts and their base folders, which stay the same
 * length and index-aligned. It offers them both as a 1-based source of entries and as a flat,
 * single-column Qt list model. Each change turns the 1-based position into a 0-based row and
 * changes both lists inside the matching begin/end notification, so an attached view stays in
 * step.
 */
#include "core/files/FileListModel.h"

#include <algorithm>

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

// Positions are 1-based: with three entries, 1 to 3 pass while 0 and 4 fail.
bool FileListModel::isPosition(int position) const {
    return position >= 1 && position <= m_entries.size();
}

int FileListModel::Count() const {
    return static_cast<int>(m_entries.size());
}

QString FileListModel::ItemText(int position) const {
    return isPosition(position) ? m_entries.at(position - 1) : QString();
}

QString FileListModel::BaseFolder(int position) const {
    return isPosition(position) ? m_baseFolders.at(position - 1) : QString();
}

void FileListModel::Add(const QString& text, const QString& baseFolder) {
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(text);
    m_baseFolders.append(baseFolder);
    endInsertRows();
}

void FileListModel::Insert(int position, const QString& text, const QString& baseFolder) {
    // Clamping turns any position into a valid row: with 3 entries, position 0 or less gives row 0
    // and position 10 gives row 3, which appends.
    const int row = std::clamp(position - 1, 0, Count());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(row, text);
    m_baseFolders.insert(row, baseFolder);
    endInsertRows();
}

bool FileListModel::Remove(int position) {
    if (!isPosition(position))
        return false;
    beginRemoveRows(QModelIndex(), position - 1, position - 1);
    m_entries.removeAt(position - 1);
    m_baseFolders.removeAt(position - 1);
    endRemoveRows();
    return true;
}

bool FileListModel::Swap(int first, int second) {
    if (!isPosition(first) || !isPosition(second))
        return false;
    // Equal positions count as success with no change and no signal.
    if (first == second)
        return true;
    // Rows keep their places and only their contents change, so two dataChanged signals are enough
    // and no row move is announced.
    m_entries.swapItemsAt(first - 1, second - 1);
    m_baseFolders.swapItemsAt(first - 1, second - 1);
    const QModelIndex a = index(first - 1);
    const QModelIndex b = index(second - 1);
    emit dataChanged(a, a, {Qt::DisplayRole});
    emit dataChanged(b, b, {Qt::DisplayRole});
    return true;
}

void FileListModel::Clear() {
    // An empty list skips the reset, so views are not refreshed when nothing changes.
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    m_baseFolders.clear();
    endResetModel();
}

bool FileListModel::Contains(const QString& text) const {
    return m_entries.contains(text, Qt::CaseSensitive);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : Count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return m_entries.at(index.row());
}
