/*
 * Answers attribute, existence and listing questions through the Windows API, so the attribute
 * values are the system's own bits. Windows error codes map to the shared PathError kinds.
 * Listings go through ListingBuilder, which sorts them the same way on every platform. An entry
 * carrying a reparse point is never listed as a real folder or as a plain file, so a walk never
 * follows links.
 */
#include "core/files/FileAttributes.h"
#include "core/files/FolderListingBuilder.h"

#include <QDir>

#define NOMINMAX
#include <windows.h>

// File attributes and folder listings on Windows: the system's own attribute bits.
namespace ui {
namespace {

using listing::ListingBuilder;

// ERROR_DIRECTORY and ERROR_INVALID_NAME also count as not found, like a path whose folder is not
// a folder on Unix.
PathError errorKind(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
        return PathError::NotFound;
    case ERROR_ACCESS_DENIED:
        return PathError::AccessDenied;
    default:
        return PathError::Other;
    }
}

std::wstring wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

AttributeQuery fileAttributes(const QString& path) {
    AttributeQuery result;
    if (path.isEmpty()) {
        result.error = PathError::NotFound;
        return result;
    }
    const DWORD value = GetFileAttributesW(wide(path).c_str());
    if (value == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        result.error = errorKind(code);
        result.reason = qt_error_string(int(code));
        return result;
    }
    result.value = int(value);
    // Lacking the directory bit is not enough, so isExistingFile decides by actually opening the
    // entry.
    result.isFile = !(value & FILE_ATTRIBUTE_DIRECTORY) && isExistingFile(path);
    return result;
}

bool isDriveRoot(const QString& folder) {
    return !folder.isEmpty() && QDir(folder).isRoot();
}

bool isExistingFile(const QString& path) {
    if (path.isEmpty())
        return false;
    // Access 0 with both share modes only tests that an open succeeds, without clashing with other
    // readers or writers; a folder fails because no backup-semantics flag is passed.
    const HANDLE handle =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

FolderListing listFolder(const QString& folder, const ListingProgress& progress) {
    FolderListing listing;
    // For example "C:\Docs" becomes "C:\Docs\*", and "C:\" becomes "C:\*".
    QString pattern = QDir::toNativeSeparators(folder);
    if (!pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    ListingBuilder entries;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW(pattern.toStdWString().c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) { // an empty drive root has no entries at all
            listing.error = errorKind(code);
            listing.reason = qt_error_string(int(code));
        }
        return listing;
    }
    // Progress is called once after opening; false returns an empty listing with no error.
    if (progress && !progress()) {
        FindClose(find);
        return listing;
    }
    qsizetype read = 0;
    do {
        // When progress stops the walk, the error is set to no-more-files so the check after the
        // loop records no failure.
        if (++read % kEntriesPerProgress == 0 && progress && !progress()) {
            SetLastError(ERROR_NO_MORE_FILES);
            break;
        }
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        const bool isLink = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        // A folder link lands among the others and is not marked plain.
        entries.add(name, isFolder && !isLink, !isFolder && !isLink);
    } while (FindNextFileW(find, &data));
    const DWORD code = GetLastError();
    FindClose(find);
    if (code != ERROR_NO_MORE_FILES) {
        listing.error = errorKind(code);
        listing.reason = qt_error_string(int(code));
    }
    entries.finish(listing);
    return listing;
}

// Never true on Windows.
bool isPseudoFileSystem(const QString&) {
    return false;
}

} // namespace ui
