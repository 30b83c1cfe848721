#include "core/files/FileAttributes.h"
#include "core/files/FolderListingBuilder.h"

#include <QDir>

#include <algorithm>

// The part of the file attributes that is the same on every platform; the rest lives in
// FileAttributes_unix.cpp and FileAttributes_windows.cpp, one of which the build picks.
namespace ui {

namespace listing {

bool nameBefore(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

void ListingBuilder::add(const QString& name, bool realFolder, bool plainFile) {
    if (realFolder)
        m_folders.append(name);
    else
        m_others.push_back({name, plainFile});
}

void ListingBuilder::addUnrepresentable(UnrepresentableEntry entry) {
    m_unrepresentable.append(std::move(entry));
}

void ListingBuilder::finish(FolderListing& listing) {
    std::sort(m_folders.begin(), m_folders.end(), nameBefore);
    std::sort(m_others.begin(), m_others.end(),
              [](const Other& a, const Other& b) { return nameBefore(a.name, b.name); });
    listing.subFolders = std::move(m_folders);
    for (const Other& other : m_others) {
        listing.others.append(other.name);
        listing.othersArePlainFiles.append(other.plainFile);
    }
    std::sort(m_unrepresentable.begin(), m_unrepresentable.end(),
              [](const UnrepresentableEntry& a, const UnrepresentableEntry& b) {
                  return nameBefore(a.shownName, b.shownName);
              });
    listing.unrepresentable = std::move(m_unrepresentable);
}

} // namespace listing

QChar nativeSeparator() {
    return QDir::separator();
}

} // namespace ui
