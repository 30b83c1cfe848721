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

// The platform's part of the move, in DoneFolder_unix.cpp and DoneFolder_windows.cpp. Each
// failure comes with the system's reason.
namespace donefolder {

enum class Renamed {
    Yes,
    NameTaken,       // `to` exists: nothing was replaced
    OtherFileSystem, // the two lie on different file systems (volumes)
    Failed,
};

// Renames `from` to `to`, never replacing a file.
Renamed renameNoReplace(const QString& from, const QString& to, QString* reason);

// Copies `source` to the new file `copy` with its permissions and times and writes it through
// to the disk. A half-written copy is removed.
bool copyThrough(const QString& source, const QString& copy, QString* reason);

// Writes the folder's entries (a rename into it) through to the disk.
bool syncFolder(const QString& folder, QString* reason);

// Removes a file.
bool removeFile(const QString& path, QString* reason);

} // namespace donefolder
