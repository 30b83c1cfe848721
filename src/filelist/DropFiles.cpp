/*
 * Turns drag data into local file paths and adds them to the file list. Folders are expanded
 * through AddFolder::ScanFolderTree with the pattern *.*, and failures are reported under
 * ListView1_OLEDragDrop.
 */
#include "DropFiles.h"

#include "AddFolder.h"
#include "FileList.h"
#include "platform/ErrorReport.h"
#include "platform/FileAttributes.h"

#include <QDir>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace {
const QString kDropProcedure = QStringLiteral("ListView1_OLEDragDrop");
}

QStringList DroppedFilePaths(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        // One entry that is not a local file rejects the whole drop, so a mixture yields an empty
        // list.
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            return {};
        paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    return paths;
}

void AddDroppedPaths(FileList& list, const QStringList& paths) {
    // Folder scans can outlive the list; the loop checks this guard before each path and stops
    // once the list is gone.
    const QPointer<FileList> target(&list);
    for (const QString& path : paths) {
        if (!target)
            return;
        const platform::AttributeQuery attributes = platform::fileAttributes(path);
        if (attributes.ok() && (attributes.value & platform::AttrDirectory)) {
            AddFolder::ScanFolderTree(*target, path, QStringLiteral("*.*"), kDropProcedure);
        } else if (attributes.ok() || attributes.error == platform::PathError::NotFound) {
            target->Add(path);
        } else {
            platform::showForm1ErrorReport(
                QStringLiteral("Cannot examine \"%1\": %2").arg(path, attributes.reason),
                kDropProcedure, 0);
        }
    }
}
