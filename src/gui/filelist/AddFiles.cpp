#include "gui/filelist/AddFiles.h"

#include "core/files/FileAttributes.h"
#include "core/files/PathUtils.h"
#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"
#include "gui/filelist/FileList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The folder of a chosen file as the dialog reports it: no trailing separator, except for a
// drive root.
QString folderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).path());
}

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

qsizetype selectionResultLength(const QStringList& paths) {
    if (paths.size() == 1)
        return paths.first().size();
    qsizetype length = 0;
    QString previousFolder;
    for (const QString& path : paths) {
        const QString folder = folderOf(path);
        // The dialog names the folder once; a file from another folder (only a replacement
        // dialog can give one) counts with its own folder.
        if (folder != previousFolder) {
            length += folder.size() + (previousFolder.isNull() ? 0 : 1);
            previousFolder = folder;
        }
        length += 1 + nameOf(path).size();
    }
    return length;
}

// The numbered steps of "Add PDF File(s)", as the error report names them.
namespace AddFilesStep {
constexpr int AskForFiles = 112, AddOneFile = 122, AddEachFile = 140;
}

void addPdfFiles(FileList& list) {
    const auto proc = ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton1_Click"));
    QStringList chosen;
    proc.step(AddFilesStep::AskForFiles, [&] {
        chosen = ui::dialogs().openFileNames(
            QCoreApplication::translate(
                "AddFiles", "Add File(s) - Hold Ctrl or Shift to select multiple files"),
            QString(), QCoreApplication::translate("AddFiles", "PDF Files (*.pdf)"));
    });
    if (chosen.isEmpty()) // [114] cancelled
        return;
    if (selectionResultLength(chosen) > kMaxSelectionResult) {
        ui::showMessage(QCoreApplication::translate(
            "AddFiles", "You've selected too many files to add.\r\r"
                        "Please try adding via the \"Add All\" button."));
        return;
    }
    if (chosen.size() == 1) { // [118]
        proc.step(AddFilesStep::AddOneFile,
                  [&] { list.Add(QDir::toNativeSeparators(chosen.first())); });
        return;
    }
    const QChar sep = ui::nativeSeparator();
    for (const QString& path : chosen) { // [134]
        proc.step(AddFilesStep::AddEachFile,
                  [&] { list.Add(collapseBackslashes(folderOf(path) + sep + nameOf(path))); });
    }
}
