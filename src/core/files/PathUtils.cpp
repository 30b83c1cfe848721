/*
 * Helpers for native-separator path texts and for deleting files. The path helpers work on the
 * text alone and never touch the disk, while the existence checks go through QFileInfo. Deletion
 * has two layers: forceDelete throws a FileOperationError with a readable sentence, and
 * deleteQuietly calls it and swallows every exception.
 */
#include "core/files/PathUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QChar Separator() {
    return QDir::separator();
}

void letWindowProcessEvents() {
    // Without an application object there is no event loop to serve, so nothing is done.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QString collapsePairs(QString text) {
    // QString::replace scans left to right without overlap, so three separators become two and
    // four also become two.
    const QString pair(2, Separator());
    return text.replace(pair, QString(Separator()));
}

} // namespace

bool fileExistsByDate(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

std::optional<bool> folderExistsByAttr(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.isDir();
}

QString fileNamePart(const QString& path) {
    // With no separator, lastIndexOf gives -1, so the slice starts at 0 and returns the whole
    // text.
    return path.mid(path.lastIndexOf(Separator()) + 1);
}

QString folderPart(const QString& path) {
    return path.left(path.lastIndexOf(Separator()) + 1);
}

QString withoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The test dot >= 1 keeps a leading-dot name such as ".profile" whole, and -1 (no dot) fails
    // the same test.
    return dot >= 1 ? fileName.left(dot) : fileName;
}

void deleteQuietly(const QString& path) noexcept {
    try {
        letWindowProcessEvents();
        if (path.isEmpty() || QFile::remove(path))
            return;
        forceDelete(path);
    } catch (...) {
        // Removing an older result is a courtesy; whatever stops it must not stop the caller.
    }
}

void forceDelete(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        throw FileOperationError(QCoreApplication::translate(
                                     "PathUtils", "Cannot delete \"%1\": the file does not exist.")
                                     .arg(path)
                                     .toStdString());
    if (info.isDir() && !info.isSymLink())
        throw FileOperationError(
            QCoreApplication::translate("PathUtils", "Cannot delete \"%1\": it is a folder.")
                .arg(path)
                .toStdString());

    QFile file(path);
    if (file.remove())
        return;
    QString reason = file.errorString();
    // A symbolic link is not retried with changed permissions, because setting them would act on
    // what it points to.
    if (!info.isSymLink()) {
        // Windows refuses to remove a read-only file; clearing the flag first is what a forced
        // deletion means there.
        const QFileDevice::Permissions original = QFile::permissions(path);
        QFile::setPermissions(path, original | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        if (file.remove())
            return;
        reason = file.errorString();
        QFile::setPermissions(path, original); // still there: leave it as it was
    }
    throw FileOperationError(QCoreApplication::translate("PathUtils", "Cannot delete \"%1\": %2.")
                                 .arg(path, reason)
                                 .toStdString());
}

QString collapseBackslashes(const QString& path) {
    const QChar separator = Separator();
    if (path.isEmpty() || path.at(0) != separator)
        return collapsePairs(path);
    // Example on Unix: "//a//b" skips both leading separators (restStart 2) and gives "/" + "a/b".
    qsizetype restStart = 1;
    while (restStart < path.size() && path.at(restStart) == separator)
        ++restStart;
#ifdef Q_OS_WIN
    const QString lead(2, separator);
#else
    const QString lead(1, separator);
#endif
    return lead + collapsePairs(path.mid(restStart));
}

QString shownPath(const QString& path) {
    QString shown = path;
    for (QChar& c : shown) {
        // Controls 0x00 to 0x1F map to U+2400 to U+241F by offset; DEL maps to U+2421.
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    return shown;
}
