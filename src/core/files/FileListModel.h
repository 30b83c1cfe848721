#pragma once

#include "core/files/FileSource.h"

#include <QAbstractListModel>
#include <QStringList>

// The ordered input entries of a run: plain texts (normally full paths), numbered 1 to Count()
// in the order they were added. No validation, no duplicate check, no sorting. The run reads
// the entries through FileSource; a view shows them through the item model (one column, the
// text as the display role) and follows every change through its signals.
class FileListModel final : public QAbstractListModel, public FileSource {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    // FileSource: the entry at `position` (1 to Count()); empty outside that range.
    int Count() const override;
    QString ItemText(int position) const override;
    QString BaseFolder(int position) const override;

    // Appends an entry; `baseFolder` is the folder whose tree it was found in (a walked
    // folder), empty for a file added on its own.
    void Add(const QString& text, const QString& baseFolder = QString());
    // Puts an entry at `position`, moving the entries from there on down by one; a position
    // beyond the end appends. Undoing a removal puts the entry back where it was.
    void Insert(int position, const QString& text, const QString& baseFolder = QString());
    // Removes the entry at `position`; false (and nothing changes) outside 1 to Count().
    bool Remove(int position);
    // Exchanges the texts of two entries, the way the list's drag reorders them; false (and
    // nothing changes) when either position lies outside 1 to Count().
    bool Swap(int first, int second);
    // Removes every entry.
    void Clear();

    // True when some entry equals `text` exactly, letter case included.
    bool Contains(const QString& text) const;
    // Every entry in order.
    const QStringList& Entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    bool isPosition(int position) const;
    QStringList m_baseFolders; // beside m_entries, one per entry

    QStringList m_entries;
};
