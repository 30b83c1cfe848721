#pragma once

#include <QStringList>

class FileList;
class QMimeData;

// Files and folders dropped onto the file list from a file manager.

// The full paths that drag data carries, in its order, when it is a list of local files;
// empty for anything else (text, web addresses, a mixture).
QStringList DroppedFilePaths(const QMimeData* data);

// Adds dropped paths to `list` in order: a file (or anything that is not a folder) as given,
// a folder replaced by every qualifying file of its tree, whatever the extension. A path that
// cannot be examined is reported and skipped; the others are still added.
void AddDroppedPaths(FileList& list, const QStringList& paths);
