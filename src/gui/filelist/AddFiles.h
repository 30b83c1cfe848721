#pragma once

#include <QStringList>

class FileList;

// "Add PDF File(s)": the open-file dialog with multiple selection. One chosen file is added
// exactly as the dialog gives it; several are added in the dialog's order as folder, separator
// and name, with doubled separators collapsed (files in a drive root). A selection that does
// not fit the dialog's 30000-character result adds nothing and says so. Failures show Form1's
// error report for PushButton1_Click.
void addPdfFiles(FileList& list);

// The length of the dialog's result text for `paths`: the one path, or the folder followed by
// each name, separated by one NUL character each.
qsizetype selectionResultLength(const QStringList& paths);

// The largest result text the dialog takes.
inline constexpr qsizetype kMaxSelectionResult = 30000;
