#pragma once

#include "app/CommandLine.h"
#include "core/files/FolderWalk.h"

#include <QStringList>

// `velatrix --stamp`: the stamp run of the window, without a window and without a display.
// The files are the given paths, a folder standing for every PDF file of its tree (in the
// order "Add All PDF In Folder" adds them). Paths the folder walks leave out are named, each
// with its reason, as "velatrix: PATH: reason" lines on the error channel. Progress goes to
// the error channel (a bar on a terminal, a line per file otherwise); the closing message and
// every file that was not stamped, with its reason, go to standard output. The settings store
// is only read.
//
// Returns the exit code: 0 when every file was stamped (or skipped as asked), 1 when any
// failed, 2 when the options leave nothing to run (no stamp chosen, an unusable size, a
// missing output folder).
int runHeadlessBatch(const CommandLine& commandLine);

// The files a batch works on: each path as given (made absolute), a folder replaced by the PDF
// files of its tree as FolderWalk finds them (level by level, each folder's files in name
// order), with every path those walks left out and why.
FolderWalkResult batchFiles(const QStringList& paths);
