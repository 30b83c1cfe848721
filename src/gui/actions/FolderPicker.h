#pragma once

#include <QString>

// The folder picker of the module AddFolder: one modal folder dialog shared by "..." (output
// folder) and "Add All PDF In Folder". Each caller keeps its own remembered start folder; the
// picker itself stores nothing.
namespace AddFolder {

// Shows the folder dialog with `prompt`, opening at `startFolder` (an empty or vanished folder
// leaves the start to the dialog). Returns the chosen folder's full path in native separators
// without a trailing separator, except for a root, which keeps its own ("/" or "C:\"). Returns
// an empty text when the user cancels or when the choice is not an existing folder.
QString pickFolderWithDialog(const QString& prompt, const QString& startFolder);

} // namespace AddFolder
