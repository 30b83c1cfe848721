#include "core/files/FolderWalk.h"

#include "core/files/FileAttributes.h"
#include "core/files/PathUtils.h"

#include <QCoreApplication>

namespace FolderWalk {
namespace {

// Hidden + system folders (with or without a reparse point) are protected system folders.
constexpr int kProtectedFolder = ui::AttrDirectory | ui::AttrSystem | ui::AttrHidden;
constexpr int kProtectedFolderLink = kProtectedFolder | ui::AttrReparsePoint;
// Hidden + archive files (on Linux: writable dot-files) are not taken.
constexpr int kHiddenArchiveFile = ui::AttrHidden | ui::AttrArchive;

bool isProtectedFolder(const QString& folder, int attributes) {
    return !ui::isDriveRoot(folder) &&
           (attributes == kProtectedFolderLink || attributes == kProtectedFolder);
}

bool isLink(int attributes) {
    return attributes & ui::AttrReparsePoint;
}

QString withSeparator(const QString& folder) {
    const QChar sep = ui::nativeSeparator();
    return folder.endsWith(sep) ? folder : folder + sep;
}

// A walked folder (ending in the separator) as reports name it: without the closing separator,
// unless it is a drive root.
QString shownFolder(const QString& folder) {
    return ui::isDriveRoot(folder) ? folder : collapseBackslashes(folder.chopped(1));
}

// The names of `listing` (of the folder `base`, ending in the separator) that match `pattern`
// and are files.
QStringList matchingNames(const ui::FolderListing& listing, const QString& base,
                          const QString& pattern) {
    QStringList names;
    for (qsizetype i = 0; i < listing.others.size(); ++i) {
        const QString& name = listing.others.at(i);
        if (matchesPattern(name, pattern) &&
            (listing.othersArePlainFiles.at(i) || ui::isExistingFile(base + name)))
            names.append(name);
    }
    return names;
}

// One walk: the folders still to visit, level by level, and what has been found so far.
class TreeWalk {
public:
    TreeWalk(const QString& pattern, const Hooks& hooks) : m_pattern(pattern), m_hooks(hooks) {}

    FolderWalkResult run(const QString& folder) {
        QStringList pending{withSeparator(folder)};
        bool chosen = true;
        while (!pending.isEmpty()) {
            if (!visit(pending.takeFirst(), chosen, pending)) {
                m_result.stopped = true;
                break;
            }
            chosen = false;
        }
        return std::move(m_result);
    }

private:
    bool pause(Point point, const QString& folder) const {
        return m_hooks.pause && m_hooks.pause(point, folder);
    }

    void skip(const QString& path, const QString& reason) {
        m_result.skipped.append({path, reason});
    }

    // Examines and lists `folder`, queues its sub-folders behind `pending` and takes its files.
    // `chosen` is true for the folder the walk began with. False when told to stop.
    bool visit(const QString& folder, bool chosen, QStringList& pending) {
        if (pause(Point::BeforeListing, folder))
            return false;
        const ui::AttributeQuery attributes = ui::fileAttributes(folder);
        if (!attributes.ok()) {
            skip(shownFolder(folder),
                 QCoreApplication::translate("FolderWalk", "the folder cannot be read: %1")
                     .arg(attributes.reason));
            return true;
        }
        // A protected folder chosen directly gives its own files, and nothing below it.
        const bool descend = !isProtectedFolder(folder, attributes.value);
        if (!chosen && (!descend || isLink(attributes.value)))
            return true;

        bool stopped = false;
        const ui::FolderListing listing = ui::listFolder(folder, [&] {
            stopped = pause(Point::InsideListing, folder);
            return !stopped;
        });
        if (stopped)
            return false;
        if (!listing.ok())
            reportListingFailure(folder, listing);
        if (descend)
            queueSubFolders(folder, listing, pending);
        reportUnrepresentable(folder, listing, descend);
        return takeFiles(folder, listing) && !pause(Point::AfterFolder, folder);
    }

    // What was read before the failure is still used.
    void reportListingFailure(const QString& folder, const ui::FolderListing& listing) {
        const bool nothingRead = listing.subFolders.isEmpty() && listing.others.isEmpty() &&
                                 listing.unrepresentable.isEmpty();
        const QString reason =
            nothingRead ? QCoreApplication::translate("FolderWalk", "the folder cannot be read: %1")
                        : QCoreApplication::translate("FolderWalk",
                                                      "the folder could be read only in part: %1");
        skip(shownFolder(folder), reason.arg(listing.reason));
    }

    // Kernel file systems (processes, devices) hold no documents and are never descended into.
    static void queueSubFolders(const QString& folder, const ui::FolderListing& listing,
                                QStringList& pending) {
        const QChar sep = ui::nativeSeparator();
        for (const QString& name : listing.subFolders) {
            const QString path = folder + name;
            if (!ui::isPseudoFileSystem(path))
                pending.append(path + sep);
        }
    }

    // A file the walk takes when its name is usable: it is an existing file (a link to one
    // counts), not hidden + archive, and its name does not begin with "~". A file that cannot
    // be examined may be one.
    static bool isWantedFile(const QString& name, const ui::AttributeQuery& attributes) {
        return !name.startsWith(QLatin1Char('~')) &&
               (!attributes.ok() || (attributes.isFile && attributes.value != kHiddenArchiveFile));
    }

    // Folders the walk would enter and files it would take, had their names been usable.
    void reportUnrepresentable(const QString& folder, const ui::FolderListing& listing,
                               bool descend) {
        for (const ui::UnrepresentableEntry& entry : listing.unrepresentable) {
            const bool wanted = entry.realFolder
                                    ? descend
                                    : matchesPattern(entry.shownName, m_pattern) &&
                                          isWantedFile(entry.shownName, entry.attributes);
            if (wanted)
                skip(collapseBackslashes(folder + entry.shownName), unrepresentableNameReason());
        }
    }

    bool takeFiles(const QString& folder, const ui::FolderListing& listing) {
        qsizetype sincePause = 0;
        for (const QString& name : listing.others) {
            if (!matchesPattern(name, m_pattern))
                continue;
            takeFile(folder, name);
            if (++sincePause == kFilesPerPause) {
                sincePause = 0;
                if (pause(Point::AmongFiles, folder))
                    return false;
            }
        }
        return true;
    }

    // One look at the file tells whether it exists, is a file and is hidden + archive.
    void takeFile(const QString& folder, const QString& name) {
        if (name.startsWith(QLatin1Char('~')))
            return;
        const QString path = collapseBackslashes(folder + name);
        const ui::AttributeQuery attributes = ui::fileAttributes(path);
        if (!attributes.ok()) {
            skip(path, QCoreApplication::translate("FolderWalk", "the file cannot be examined: %1")
                           .arg(attributes.reason));
            return;
        }
        if (!isWantedFile(name, attributes))
            return;
        m_result.files.append(path);
        if (m_hooks.fileFound)
            m_hooks.fileFound(path);
    }

    const QString m_pattern;
    const Hooks& m_hooks;
    FolderWalkResult m_result;
};

} // namespace

FolderWalkResult walkFolderTree(const QString& folder, const QString& pattern, const Hooks& hooks) {
    return TreeWalk(pattern, hooks).run(folder);
}

QStringList listMatchingFiles(const QString& folder, const QString& pattern, QString* error) {
    const QString base = withSeparator(folder);
    const ui::FolderListing listing = ui::listFolder(base);
    if (!listing.ok() && listing.error != ui::PathError::NotFound && error)
        *error = QCoreApplication::translate("FolderWalk", "Cannot list the files of \"%1\": %2")
                     .arg(folder, listing.reason);
    return matchingNames(listing, base, pattern);
}

bool matchesPattern(const QString& name, const QString& pattern) {
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    // Greedy match with a single backtrack point: on a mismatch, let the last "*" swallow one
    // more character and try again.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype starMatched = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starAt = p++;
            starMatched = n;
        } else if (p < pattern.size() &&
                   (pattern.at(p) == QLatin1Char('?') ||
                    pattern.at(p).toCaseFolded() == name.at(n).toCaseFolded())) {
            ++n;
            ++p;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++starMatched;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace FolderWalk
