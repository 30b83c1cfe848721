/*
 * Turns command-line paths into absolute paths and hands them to the file list as one drop, with
 * an empty second field each.
 */
#include "gui/window/WindowPaths.h"

#include "gui/filelist/DropFiles.h"
#include "gui/window/MainWindow.h"

#include <QFileInfo>

void addPathsToWindow(MainWindow& window, const QStringList& paths) {
    QList<DroppedPath> dropped;
    for (const QString& path : paths)
        dropped.append({QFileInfo(path).absoluteFilePath(), QString()});
    addDroppedPaths(*window.controls().fileList, dropped);
}
