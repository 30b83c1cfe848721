#pragma once

#include "app/CommandLine.h"
#include "core/files/FolderWalk.h"
#include "core/stamping/RunPlan.h"

#include <QStringList>

// `velatrix --stamp`: the stamp run of the window, without a window and without a display.
// The files are the given paths, a folder standing for every PDF file of its tree (in the
// order "Add All PDF In Folder" adds them). Paths the folder walks leave out are part of the
// run's report, as skipped with their reason. Progress goes to the error channel (a bar on a
// terminal, a line per file otherwise), with a "velatrix: FILE: reason" line for every
// problem; the closing message and every file that was not stamped cleanly, with its reason
// or warnings, go to standard output. The settings store is only read, once.
//
// The paths of a --files-from list follow the given ones, in the list's order. --json writes
// the run's events to standard output (JsonEvents.h) and the closing message to the error
// channel; --quiet leaves only the problems; --verbose adds the tool's lines; --dry-run prints
// the plan and writes nothing; --no-settings reads defaults instead of the store.
//
// Ctrl+C or SIGTERM starts no further file and lets those under way finish; a second one ends
// them. Returns the exit code: 0 when every file was stamped (or skipped), 1 when any failed
// (or a listed name could not be opened), 2 when the options leave nothing to run (no stamp
// chosen, an unusable size, a text that shows nothing, a missing output folder, an unreadable
// list), 3 with --strict when a file has warnings and none failed, 130 after Ctrl+C, 143 after
// SIGTERM.
int runHeadlessBatch(const CommandLine& commandLine);

// The files a batch works on: each path as given (made absolute), a folder replaced by the PDF
// files of its tree as FolderWalk finds them (level by level, each folder's files in name
// order), with every path those walks left out and why.
FolderWalkResult batchFiles(const QStringList& paths);

// The same as the run's entries: each file with the folder it was found in (for keeping the
// folder structure), each path a walk left out as an entry skipped with its reason.
QList<RunEntry> batchEntries(const QStringList& paths);

// `velatrix --watch IN --output-folder OUT`: stamps every PDF file that appears in IN (and in
// its sub-folders with --keep-structure), those already there at the start included, once
// each, through the same run as --stamp (WatchedFolder.h says when a file counts as complete
// and which are left out). Each file's outcome is appended to the journal in OUT (WatchJournal.h)
// as soon as it is known, so a restart goes on where the last run stopped. With --done-folder
// each source whose result is written moves there (DoneFolder.h). Reports as --stamp does, a
// line per file (--json: the events of JsonEvents.h, a "moved" event for each move).
//
// SIGTERM or Ctrl+C lets the files under way finish and ends the watch with exit code 0 (a
// second one ends the files under way; they are done again at the next start). Returns 2 when
// the options leave nothing to run or a folder cannot be used, 1 when the journal cannot be
// written while watching.
int runWatchedFolder(const CommandLine& commandLine);
