#pragma once

#include <QList>
#include <QString>

class FileList;
class QMimeData;

// Files and folders dropped onto the file list from a file manager.

// One path of a drop. `problem` is empty for a usable path; otherwise it says why the path
// cannot be used (its name is not valid UTF-8), and `path` shows the name with replacement
// characters.
struct DroppedPath {
    QString path;
    QString problem;
    bool operator==(const DroppedPath&) const = default;
};

// The full paths that drag data carries (its text/uri-list), in its order, when it is a list
// of files on this computer: "file:" addresses without a host, with "localhost" or with this
// computer's name. Comment lines ("#...") and blank lines are ignored. Empty for anything
// else (text, web addresses, files on another computer, a mixture).
QList<DroppedPath> droppedFilePaths(const QMimeData* data);

// Adds dropped paths to `list` in order: a file (or anything that is not a folder) as given,
// a folder replaced by every qualifying file of its tree, whatever the extension. A path that
// cannot be examined or used, and whatever the folder walks leave out, is skipped and named,
// with its reason, in one message after the drop; the others are still added. Stops when the
// list is deleted or its window closes.
void addDroppedPaths(FileList& list, const QList<DroppedPath>& paths);
