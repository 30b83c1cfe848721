#pragma once

#include "core/files/FolderWalk.h"
#include "core/files/SkippedPath.h"

#include <QList>
#include <QString>

#include <functional>

class FileList;

namespace ui {
class WindowPointer;
}

// Adding whole folder trees to the file list: the "Add All PDF In Folder" action and the
// scan that dropped folders share. The walk itself is FolderWalk's (core/files); this side
// puts its files into the list as they are found and keeps the window responsive: the window
// processes pending events at the walk's pauses (at most every few milliseconds), and the walk
// stops as soon as the list is deleted or its window closes (the list is hidden).
namespace AddFolder {

// Adds every file of `folder`'s tree that the walk takes for `pattern` ("*." + extension;
// "*.*" matches every name) to `list`, in walk order. Returns what the walk had to leave out,
// for the caller to show (see showSkippedPaths()); nothing when the walk was stopped.
QList<SkippedPath> scanFolderTree(FileList& list, const QString& folder, const QString& pattern);

// The message that names what adding folders left out: each path with its reason, one a line,
// the first kSkippedPathsShown of them, then how many more there are.
inline constexpr qsizetype kSkippedPathsShown = 10;
QString skippedPathsMessage(const QList<SkippedPath>& skipped);

// Shows skippedPathsMessage() as one plain message; nothing when `skipped` is empty.
void showSkippedPaths(const QList<SkippedPath>& skipped);

// A modal folder chooser: (prompt, start folder) -> the chosen folder, or "" on cancel.
using FolderPicker = std::function<QString(const QString& prompt, const QString& startFolder)>;

// "Add All PDF In Folder": asks for the extension (stored as "Extension") and the folder
// (stored as "LastFolder"), then scans the folder tree under the hourglass pointer and shows
// what it left out. Failures of its own steps show MainWindow's error report for
// PushButton3_Click. Without `pickFolder` the folder-browse dialog of the dialog seam is used.
void addAllInFolder(FileList& list, ui::WindowPointer& pointer,
                    const FolderPicker& pickFolder = {});

// Called at every pause of a scan, before the window processes its events, with the point
// and the folder at hand (ending in the separator). Lets tests change the disk at an exact
// point of the walk; nullptr removes it.
using YieldObserver = std::function<void(FolderWalk::Point point, const QString& folder)>;
void setYieldObserver(YieldObserver observer);

} // namespace AddFolder
