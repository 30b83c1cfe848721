#include "app/DoneFolder.h"

#include <QDir>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

std::wstring wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

bool failWith(DWORD code, QString* reason) {
    *reason = qt_error_string(int(code));
    return false;
}

// Clears the read-only attribute, which keeps a file from being written or removed (on Unix
// the folder's permission decides that). Returns the attributes it had.
DWORD makeWritable(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    return attributes;
}

// Flushes the file at `path` to the disk; its attributes stay as they were.
DWORD flushToDisk(const std::wstring& path) {
    const DWORD attributes = makeWritable(path);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD code = ERROR_SUCCESS;
    if (file == INVALID_HANDLE_VALUE) {
        code = GetLastError();
    } else {
        if (!FlushFileBuffers(file))
            code = GetLastError();
        CloseHandle(file);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(path.c_str(), attributes);
    return code;
}

} // namespace

namespace donefolder {

Renamed renameNoReplace(const QString& from, const QString& to, QString* reason) {
    // Without MOVEFILE_REPLACE_EXISTING an existing file is never replaced; without
    // MOVEFILE_COPY_ALLOWED a move to another volume fails instead of copying under the final
    // name (a copy stopped midway would leave half a file there).
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return Renamed::Yes;
    const DWORD code = GetLastError();
    *reason = qt_error_string(int(code));
    switch (code) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return Renamed::NameTaken;
    case ERROR_NOT_SAME_DEVICE:
        return Renamed::OtherFileSystem;
    default:
        return Renamed::Failed;
    }
}

bool copyThrough(const QString& source, const QString& copy, QString* reason) {
    // The copy keeps the source's attributes and times; an existing file is never replaced.
    BOOL cancelled = FALSE;
    if (!CopyFileExW(wide(source).c_str(), wide(copy).c_str(), nullptr, nullptr, &cancelled,
                     COPY_FILE_FAIL_IF_EXISTS))
        return failWith(GetLastError(), reason);
    const DWORD code = flushToDisk(wide(copy));
    if (code != ERROR_SUCCESS) {
        makeWritable(wide(copy));
        DeleteFileW(wide(copy).c_str());
        return failWith(code, reason);
    }
    return true;
}

bool syncFolder(const QString& folder, QString* reason) {
    // A rename with MOVEFILE_WRITE_THROUGH is on the disk when it returns.
    Q_UNUSED(folder);
    Q_UNUSED(reason);
    return true;
}

bool removeFile(const QString& path, QString* reason) {
    if (DeleteFileW(wide(path).c_str()))
        return true;
    const DWORD code = GetLastError();
    if (code != ERROR_ACCESS_DENIED)
        return failWith(code, reason);
    const DWORD attributes = makeWritable(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
        return failWith(code, reason);
    if (DeleteFileW(wide(path).c_str()))
        return true;
    const DWORD again = GetLastError();
    SetFileAttributesW(wide(path).c_str(), attributes); // it stays as it was
    return failWith(again, reason);
}

} // namespace donefolder
