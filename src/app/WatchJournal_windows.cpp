/*
 * Windows side of the journal's file access: the HANDLE is kept in the integer NativeFile and
 * opened for appending only. Each append repeats WriteFile until all bytes are written, then calls
 * FlushFileBuffers before reporting success.
 */
#include "app/WatchJournal.h"

#include <QDir>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

WatchJournal::NativeFile WatchJournal::openForAppending(const QString& path, QString* reason) {
    // Made hidden, as its leading dot makes it elsewhere; others may read it meanwhile.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // FILE_APPEND_DATA on its own makes every write land at the end. OPEN_ALWAYS opens an existing
    // journal or creates it, and FILE_SHARE_READ lets others read it while it is open.
    HANDLE file = CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = qt_error_string(int(GetLastError()));
        return kNoFile;
    }
    return reinterpret_cast<NativeFile>(file);
}

bool WatchJournal::appendThrough(NativeFile file, const QByteArray& text, QString* reason,
                                 bool* written) {
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    qsizetype done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        // A write that reports zero bytes counts as a failure, so the loop cannot spin without
        // progress.
        if (!WriteFile(handle, text.constData() + done, static_cast<DWORD>(text.size() - done), &n,
                       nullptr) ||
            n == 0) {
            *reason = qt_error_string(int(GetLastError()));
            return false;
        }
        done += n;
    }
    *written = true;
    // written is set first, so a flush failure is reported as the text not reaching the disk.
    if (!FlushFileBuffers(handle)) {
        *reason = qt_error_string(int(GetLastError()));
        return false;
    }
    return true;
}

void WatchJournal::closeFile(NativeFile file) {
    CloseHandle(reinterpret_cast<HANDLE>(file));
}
