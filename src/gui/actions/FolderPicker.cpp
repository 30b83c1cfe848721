#include "gui/actions/FolderPicker.h"

#include "core/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace AddFolder {

QString pickFolderWithDialog(const QString& prompt, const QString& startFolder) {
    const QString chosen = ui::dialogs().browseForFolder(prompt, startFolder);
    if (chosen.isEmpty())
        return QString();
    const QFileInfo info(chosen);
    if (!info.isDir())
        return QString(); // only real folders can be chosen
    // cleanPath drops a trailing separator but leaves a root ("/", "C:/") as it is.
    return QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
}

} // namespace AddFolder
