#pragma once

#include "core/files/SkippedPath.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The walk of a folder tree for the files it holds: what "Add All PDF In Folder", a dropped
// folder and a folder given to the batch stand for.
//
// The walk visits the tree in level order (the folder itself, then its sub-folders, then
// theirs, ...), the sub-folders of one parent in name order, and lists each folder once, for
// its sub-folders and its files together. It takes every name the file system allows and has
// no limit of its own on the length of a path.
//
// Left out on purpose, and not reported: hidden + system folders, folders on the kernel's own
// file systems (/proc, /sys, /dev and the like), links to folders below the chosen folder (so a
// tree with link loops is walked once), entries that are no files (devices, pipes, broken
// links), files whose names begin with "~", and hidden + archive files.
// Everything else that is left out is reported as skipped, with the reason: a folder that
// cannot be read (refused, gone, replaced by a file, a path too long for the system), a file
// that cannot be examined, and a folder or wanted file whose name is not valid UTF-8.
struct FolderWalkResult {
    QStringList files;          // full paths, in walk order
    QList<SkippedPath> skipped; // in walk order; folders without a closing separator
    bool stopped = false;       // the walk was told to stop before its end
};

namespace FolderWalk {

// The points at which the walk lets its caller run (a window processes its events there).
enum class Point {
    BeforeListing, // a folder is about to be examined and listed
    InsideListing, // a listing is being read: once the folder is open, then every
                   // ui::kEntriesPerProgress entries
    AmongFiles,    // every kFilesPerPause matching names of one folder
    AfterFolder,   // a folder's files have all been taken
};
inline constexpr qsizetype kFilesPerPause = 500;

struct Hooks {
    // Called at every Point with the folder at hand (ending in the separator); returning true
    // stops the walk there.
    std::function<bool(Point point, const QString& folder)> pause;
    // Called with each file as soon as it is found, in walk order (it goes into the result
    // too), so that a caller can show the files while the walk goes on.
    std::function<void(const QString& path)> fileFound;
};

// Walks the tree of `folder` (with or without a closing separator) for the files whose names
// match `pattern` (see matchesPattern()). The chosen folder itself may be reached through a
// link; below it no link to a folder is followed, not even one that replaced a real folder
// while the walk was running.
FolderWalkResult walkFolderTree(const QString& folder, const QString& pattern,
                                const Hooks& hooks = {});

// Names (not paths) of the files in `folder` matching `pattern`, hidden files included,
// folders never, in name order without regard to letter case. A folder that does not exist
// gives no names; any other failure to list gives no names and, when `error` is given, a
// description of the failure.
QStringList listMatchingFiles(const QString& folder, const QString& pattern,
                              QString* error = nullptr);

// Wildcard match of a file name: "*" any run of characters, "?" one character, letter case
// ignored; "*.*" matches every name, with or without a dot. Nothing else is special.
bool matchesPattern(const QString& name, const QString& pattern);

} // namespace FolderWalk
