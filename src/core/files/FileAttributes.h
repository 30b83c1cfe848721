#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// File attributes and folder listings in the form the folder walk works with.
//
// On Windows these are the real attribute bits. Elsewhere they are derived from the file
// itself: directory 16; hidden 2 when the name starts with "."; archive 32 on every entry that
// is not a folder (Windows sets it on ordinary files); read-only 1 when the owner may not
// write it (a property of the file, the same for every user, root included); reparse point
// 1024 on a symbolic link. System 4 never occurs. A writable dot-file therefore reads 34,
// hidden + archive, as a hidden file does on Windows.
namespace ui {

enum FileAttribute : int {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrDirectory = 16,
    AttrArchive = 32,
    AttrReparsePoint = 1024,
};

// Why a path could not be examined or listed.
enum class PathError {
    None,
    NotFound,     // the path or one of its folders does not exist (or is not a folder)
    AccessDenied, // the system refused access
    Other,        // anything else; `reason` tells what
};

struct AttributeQuery {
    int value = 0; // the attribute bits; meaningful only when ok()
    // True when the path is an existing file the system would open, as isExistingFile()
    // tells (learnt from the same look at the file).
    bool isFile = false;
    PathError error = PathError::None;
    QString reason; // the system's description of the failure
    bool ok() const { return error == PathError::None; }
};

// The attributes of `path` itself. A symbolic link is not followed for its own bits (it
// carries the reparse point), but it carries the directory bit when it leads to a folder, as
// a folder link does on Windows. An empty path is "not found".
AttributeQuery fileAttributes(const QString& path);

// True when `folder` (with or without trailing separator) is the root folder of a drive
// ("/" here; "C:\" on Windows).
bool isDriveRoot(const QString& folder);

// True when `path` names an existing file that the system would open: links are followed;
// folders, devices, pipes and missing paths give false.
bool isExistingFile(const QString& path);

// An entry whose name no path text of the program can name (on Unix: a name that is not valid
// UTF-8), so that nothing can open it by its path. It is looked at through its own bytes.
struct UnrepresentableEntry {
    QString shownName; // the name with replacement characters, for messages
    bool realFolder = false;
    AttributeQuery attributes;
};

struct FolderListing {
    // Names of the real sub-folders; links to folders are never among them, so a walk built
    // on this listing cannot loop or visit a folder twice.
    QStringList subFolders;
    // Names of every other entry (files, links of any kind, other special entries).
    QStringList others;
    // For each of `others`: true when the listing itself shows an ordinary file (no link), so
    // that callers need not look at it again to know it exists as a file.
    QList<bool> othersArePlainFiles;
    // Entries of every kind whose names cannot be represented; in none of the lists above.
    QList<UnrepresentableEntry> unrepresentable;
    PathError error = PathError::None;
    QString reason;
    bool ok() const { return error == PathError::None; }
};

// Called while a folder is being listed: once when the folder has been opened, then after
// every kEntriesPerProgress entries read. Returning false ends the listing early (with what
// was read so far, and no error).
using ListingProgress = std::function<bool()>;
inline constexpr qsizetype kEntriesPerProgress = 1000;

// Lists the entries of `folder` ("." and ".." left out), each group in name order without
// regard to letter case, as Windows lists a folder. A failure while reading is described like
// a failure to open (a folder that vanished is "not found", a refusal "access denied"). On
// failure the lists hold what was read before the failure.
FolderListing listFolder(const QString& folder, const ListingProgress& progress = {});

// True when `folder` lies on a file system that the kernel makes up rather than stores
// (/proc, /sys, /dev and the like): walking it lists processes and devices, not documents,
// and can block or fail at every step.
bool isPseudoFileSystem(const QString& folder);

// The native separator as a character ('/' here, '\' on Windows).
QChar nativeSeparator();

} // namespace ui
