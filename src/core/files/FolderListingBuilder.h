#pragma once

#include "core/files/FileAttributes.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the platform files of the file attributes share: the order of a listing's names and
// the collecting of its entries.
namespace ui::listing {

// Name order without regard to letter case; names that differ only in case keep a fixed
// order too, so every listing of an unchanged folder comes out the same.
bool nameBefore(const QString& a, const QString& b);

// Collects a listing's entries and hands them over sorted.
class ListingBuilder {
public:
    void add(const QString& name, bool realFolder, bool plainFile);
    void addUnrepresentable(UnrepresentableEntry entry);
    void finish(FolderListing& listing);

private:
    struct Other {
        QString name;
        bool plainFile;
    };
    QStringList m_folders;
    std::vector<Other> m_others;
    QList<UnrepresentableEntry> m_unrepresentable;
};

} // namespace ui::listing
