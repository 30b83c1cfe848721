/*
 * Reads the text/uri-list of drag data as local paths and adds them to the file list.
 * droppedFilePaths takes a drop only when every line that is not a comment is a local "file:"
 * address; a single foreign line empties the whole result, which FileList's drag handling uses to
 * refuse the drag. addDroppedPaths adds each path in order and expands folders through
 * AddFolder::scanFolderTree. It collects every skipped path with its reason and shows them all in
 * one message at the end. Folder scans let events run, so both the loop and the final message
 * first check the list's pointer and hide generation.
 */
#include "gui/filelist/DropFiles.h"

#include "core/files/FileAttributes.h"
#include "core/files/SkippedPath.h"
#include "gui/filelist/AddFolder.h"
#include "gui/filelist/FileList.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeData>
#include <QPointer>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>

#include <optional>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

bool isThisComputer(const QString& host) {
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// The path of a local "file:" address; nothing when the address is anything else.
std::optional<DroppedPath> localPath(QUrl url) {
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 ||
        !isThisComputer(url.host()))
        return std::nullopt;
    // Clearing the host, which is empty, localhost or this computer's name by now, makes
    // toLocalFile give a plain path instead of a "//host/..." form.
    url.setHost(QString());
    DroppedPath dropped;
#ifndef Q_OS_WIN
    // File names are bytes here; the program works with UTF-8 names only.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // Stateless strict decoding sets hasError when the percent-decoded bytes are not valid UTF-8.
    // Such a name keeps replacement characters and a problem, so it is named in the message rather
    // than added.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = strict(bytes);
    if (strict.hasError()) {
        dropped.path = QString::fromUtf8(bytes);
        dropped.problem = unrepresentableNameReason();
        return dropped;
    }
#endif
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    dropped.path = QDir::toNativeSeparators(path);
    return dropped;
}

} // namespace

QList<DroppedPath> droppedFilePaths(const QMimeData* data) {
    if (!data || !data->hasFormat(kUriList))
        return {};
    QList<DroppedPath> paths;
    const QList<QByteArray> lines = data->data(kUriList).split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const std::optional<DroppedPath> path = localPath(QUrl::fromEncoded(line));
        // A file together with a web address gives an empty list, not just the file.
        if (!path)
            return {};
        paths.append(*path);
    }
    return paths;
}

void addDroppedPaths(FileList& list, const QList<DroppedPath>& paths) {
    const QPointer<FileList> target(&list);
    const int generation = list.hideGeneration();
    QList<SkippedPath> skipped;
    for (const DroppedPath& dropped : paths) {
        // A folder scan before this path ran events, so a deleted list or a closed window ends the
        // drop here, without a message.
        if (!target || target->hideGeneration() != generation)
            return;
        const QString& path = dropped.path;
        if (!dropped.problem.isEmpty()) {
            skipped.append({path, dropped.problem});
            continue;
        }
        const ui::AttributeQuery attributes = ui::fileAttributes(path);
        if (attributes.ok() && (attributes.value & ui::AttrDirectory)) {
            skipped += AddFolder::scanFolderTree(*target, path, QStringLiteral("*.*"));
        } else if (attributes.ok() || attributes.error == ui::PathError::NotFound) {
            target->Add(path);
        } else {
            skipped.append(
                {path, QCoreApplication::translate("DropFiles", "the path cannot be examined: %1")
                           .arg(attributes.reason)});
        }
    }
    // One message for the whole drop, once everything that could be added is in the list.
    if (target && target->hideGeneration() == generation)
        AddFolder::showSkippedPaths(skipped);
}
