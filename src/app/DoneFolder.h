#pragma once

#include <QString>

// Moves a source whose result is written into the done folder, at `relativePath` below it.
// On the same file system the move is one rename; across file systems the file is copied
// under a hidden name, written through to the disk, renamed into place and only then
// removed from its old place, so the source is never lost, whatever fails or stops
// midway. A file of that name already in the done folder is never replaced: the moved file
// gets a number ("report (2).pdf"). Returns the new path, or an empty string with `error`
// set (the source then stays where it was).
QString moveToDoneFolder(const QString& source, const QString& doneFolder,
                         const QString& relativePath, QString* error);
