#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// Small procedures on path texts and files. Paths use the native separator (a backslash on
// Windows, a slash elsewhere); "separator" below means that one character.

// Raised by forceDelete. what() is one plain sentence naming the file and the
// reason, ready to show to the user.
class FileOperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the file system gives the path's last-modified time (the path exists, file or
// folder); false on any failure. Never throws.
bool fileExistsByDate(const QString& path);

// True for an existing folder, false for an existing path that is no folder, nothing when the
// path cannot be looked at (empty text, missing path). Callers compare with true, so nothing
// counts as false. A symbolic link counts as what it points to. Never throws.
std::optional<bool> folderExistsByAttr(const QString& path);

// Everything after the last separator; the whole text when there is none.
QString fileNamePart(const QString& path);

// Everything up to and including the last separator; empty when there is none.
QString folderPart(const QString& path);

// A file name without its extension: everything before the last dot when that dot is not the
// first character ("a.b.pdf" gives "a.b"); otherwise the name unchanged (".profile", "noext").
QString withoutExtension(const QString& fileName);

// Removes the file if it can, after letting the window process pending events. A file that is
// read-only is removed too; a missing file, a folder or any failure is ignored. Never throws.
void deleteQuietly(const QString& path) noexcept;

// Removes the file, making it writable first where the platform refuses to remove a read-only
// file. Never removes a folder and never changes the permissions a symbolic link points to.
// Throws FileOperationError when the file is still there afterwards or was never there.
void forceDelete(const QString& path);

// Collapses the doubled separators that joining a folder ending in a separator with a
// separator and a name creates: pairs of separators become one, scanning from the left without
// overlap (a run of three or four becomes two). A leading run of separators becomes exactly two
// on Windows (so UNC paths stay intact) and exactly one elsewhere. Empty stays empty.
QString collapseBackslashes(const QString& path);

// `path` for a message of one line: each control character (a tab, a line break) is shown as
// its visible symbol (U+2400 to U+2421), so that a name holding one can neither break the line
// nor hide in it.
QString shownPath(const QString& path);
