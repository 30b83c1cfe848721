/*
 * Adds the PDF files chosen in the multi-select open dialog to the file list, reporting failures
 * as the main window's PushButton1_Click. SelectionResultLength estimates how long the dialog's
 * combined result text would be. AddPdfFiles refuses a choice whose estimate exceeds
 * kMaxSelectionResult and points the user to "Add All" instead. A single choice is added with
 * native separators; several are rebuilt from folder and name and have doubled separators
 * collapsed. Any std::exception is shown in the error report with the number of the step reached.
 */
#include "AddFiles.h"

#include "FileList.h"
#include "platform/Dialogs.h"
#include "platform/ErrorReport.h"
#include "platform/FileAttributes.h"
#include "stamping/PathUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <exception>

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

qsizetype SelectionResultLength(const QStringList& paths) {
    if (paths.size() == 1)
        return paths.first().size();
    qsizetype length = 0;
    QString previousFolder;
    for (const QString& path : paths) {
        const QString folder = folderOf(path);
        // The dialog names the folder once; a file from another folder (only a replacement
        // dialog can give one) counts with its own folder.
        if (folder != previousFolder) {
            // The first folder is compared against a null previousFolder and adds no separator;
            // each later change of folder adds one more for the separator before it.
            length += folder.size() + (previousFolder.isNull() ? 0 : 1);
            previousFolder = folder;
        }
        length += 1 + nameOf(path).size();
    }
    return length;
}

void AddPdfFiles(FileList& list) {
    // step holds the number of the step reached, which the error report names; it is set before
    // each step runs.
    int step = 104;
    try {
        step = 112;
        const QStringList chosen = platform::dialogs().openFileNames(
            QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"), QString(),
            QStringLiteral("PDF Files (*.pdf)"));
        step = 114;
        // An empty choice adds nothing and shows nothing.
        if (chosen.isEmpty())
            return;
        if (SelectionResultLength(chosen) > kMaxSelectionResult) {
            platform::showMessage(QStringLiteral("You've selected too many files to add.\r\r"
                                                 "Please try adding via the \"Add All\" button."));
            return;
        }
        step = 118;
        if (chosen.size() == 1) {
            step = 122;
            // A single file is added only with its separators made native, without collapsing.
            list.Add(QDir::toNativeSeparators(chosen.first()));
            return;
        }
        const QChar sep = platform::nativeSeparator();
        for (const QString& path : chosen) {
            step = 136;
            const QString joined = folderOf(path) + sep + nameOf(path);
            step = 140;
            // With several files, each path is rebuilt from its folder and name, then its doubled
            // separators are collapsed.
            list.Add(CollapseBackslashes(joined));
        }
    } catch (const std::exception& failure) {
        // Only std::exception is caught here; the report shows its text and the last step number
        // set.
        platform::showForm1ErrorReport(QString::fromLocal8Bit(failure.what()),
                                       QStringLiteral("PushButton1_Click"), step);
    }
}
