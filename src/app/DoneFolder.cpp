#include "app/DoneFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// `path`, or the first of "stem (2).ext", "stem (3).ext", ... that does not exist.
QString freeName(const QString& path) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.fileName().chopped(suffix.size());
    for (int n = 2;; ++n) {
        const QString candidate =
            info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

} // namespace

QString moveToDoneFolder(const QString& source, const QString& doneFolder,
                         const QString& relativePath, QString* error) {
    using donefolder::Renamed;
    const QString wanted = QDir(doneFolder).filePath(relativePath);
    const QString folder = QFileInfo(wanted).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: the done folder cannot be made").arg(folder);
        return QString();
    }
    // Another file may take the free name between the look and the rename: try the next.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = freeName(wanted);
        QString reason;
        const Renamed renamed = donefolder::renameNoReplace(source, target, &reason);
        if (renamed == Renamed::Yes)
            return target;
        if (renamed == Renamed::NameTaken)
            continue;
        if (renamed != Renamed::OtherFileSystem) {
            *error = QStringLiteral("%1: cannot be moved to %2: %3").arg(source, target, reason);
            return QString();
        }
        // Another file system: a copy under a hidden name, then into place, then the source
        // goes.
        const QString copy = QDir(folder).filePath(
            QStringLiteral(".%1.velatrix-part").arg(QFileInfo(target).fileName()));
        QString ignored;
        donefolder::removeFile(copy, &ignored); // left by a copy that was stopped midway
        if (!donefolder::copyThrough(source, copy, &reason)) {
            *error = QStringLiteral("%1: cannot be copied to %2: %3").arg(source, folder, reason);
            return QString();
        }
        const Renamed placed = donefolder::renameNoReplace(copy, target, &reason);
        if (placed != Renamed::Yes) {
            donefolder::removeFile(copy, &ignored);
            if (placed == Renamed::NameTaken)
                continue;
            *error = QStringLiteral("%1: cannot be moved to %2: %3").arg(source, target, reason);
            return QString();
        }
        if (!donefolder::syncFolder(folder, &reason) || !donefolder::removeFile(source, &reason)) {
            // The copy is complete and on the disk; the source stays beside it.
            *error = QStringLiteral("%1: copied to %2 but cannot be removed: %3")
                         .arg(source, target, reason);
            return target;
        }
        return target;
    }
    *error = QStringLiteral("%1: no free name for it in %2").arg(source, folder);
    return QString();
}
