#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

// Makes a small file whose last-write and last-access times are the given times.
inline bool MakeFileWithTimes(const QString& path, const QDateTime& modified,
                              const QDateTime& accessed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("%PDF-1.4\n");
    file.flush();
    return file.setFileTime(modified, QFileDevice::FileModificationTime) &&
           file.setFileTime(accessed, QFileDevice::FileAccessTime);
}
