#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class FileList;

namespace ui {
class WindowPointer;
}

// Adding whole folder trees to the file list: the "Add All PDF In Folder" action and the
// walk that dropped folders share.
//
// The walk visits a folder tree in level order (the folder itself, then its sub-folders, then
// theirs, ...), sub-folders of one parent in name order. It leaves out sub-folders whose names
// hold control characters or "?", hidden + system folders, folders it may not or can no longer
// list (silently), folders of the kernel's own file systems (/proc, /sys, /dev), and it never
// follows a link to a folder, so a tree with link loops is walked once. Files whose names
// begin with "~" and hidden + archive files are not added. Each folder is listed once, for its
// sub-folders and its files together. The window stays responsive: the walk lets it process
// pending events at fixed points and while it reads a long listing. The walk stops as soon as
// the list is deleted or its window closes (the list is hidden).
namespace AddFolder {

// Folder paths, each ending in the native separator.
using FolderList = QStringList;

// Adds every qualifying file of `folder`'s tree matching `pattern` ("*." + extension; "*.*"
// matches every name) to `list`, folder by folder in level order. A folder whose files cannot
// be listed is reported (the error report of MainWindow's procedure `procedure`, at line 126) and
// skipped; the scan goes on.
void scanFolderTree(FileList& list, const QString& folder, const QString& pattern,
                    const QString& procedure = QStringLiteral("PushButton3_Click"));

// Turns `list` into itself followed by all qualifying descendants, in level order. Entries
// whose sub-folders cannot be listed because access is denied or the folder is gone are
// removed; other failures are shown with the walk's error report and the entry stays with the
// sub-folders found so far.
void listSubFolders(FolderList& list, bool recurse);

// Names (not paths) of the files in `folder` matching `pattern` without regard to letter
// case, hidden files included, folders never, in name order. A folder that does not exist
// gives no names; any other failure to list gives no names and, when `error` is given, a
// description of the failure.
QStringList listMatchingFiles(const QString& folder, const QString& pattern,
                              QString* error = nullptr);

// True when `path` is an existing file (not a folder) that the system would open.
bool fileExistsOnDisk(const QString& path);

// True when `name` holds a control character (U+0000-U+001F, U+007F-U+009F) or "?".
bool hasUnsafeCharacters(const QString& name);

// Wildcard match of a file name: "*" any run of characters, "?" one character, letter case
// ignored; "*.*" matches every name, with or without a dot. Nothing else is special.
bool matchesPattern(const QString& name, const QString& pattern);

// A modal folder chooser: (prompt, start folder) -> the chosen folder, or "" on cancel.
using FolderPicker = std::function<QString(const QString& prompt, const QString& startFolder)>;

// "Add All PDF In Folder": asks for the extension (stored as "Extension") and the folder
// (stored as "LastFolder"), then scans the folder tree under the hourglass pointer. Failures
// of its own steps show MainWindow's error report for PushButton3_Click. Without `pickFolder` the
// folder-browse dialog of the dialog seam is used.
void addAllInFolder(FileList& list, ui::WindowPointer& pointer,
                    const FolderPicker& pickFolder = {});

// Called at every point where the walk lets the window process events, with the step and the
// folder at hand (step 114: a folder about to be listed; step 118: inside that listing, once
// it is open and then every ui::kEntriesPerProgress entries). Lets tests change
// the disk at an exact point of the walk; nullptr removes it.
using YieldObserver = std::function<void(int step, const QString& folder)>;
void setYieldObserver(YieldObserver observer);

} // namespace AddFolder
