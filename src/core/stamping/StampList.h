#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The stamps a run draws after its own stamp, in the same pass and the same appended update:
// each one line of the stamp file format (the tool's own options for one stamp, quoted as a
// POSIX shell quotes; "velatrix-stamps 1" may head a file, blank lines and lines starting with
// "#" are skipped).

// The words of one line as a POSIX shell splits them; nothing when a quote is left open.
std::optional<QStringList> splitShellWords(const QString& line);

// The picture files a stamp line names (after -add-image); none for a text, or for a line
// whose quotes are left open.
QStringList picturesOfStampLine(const QString& line);

// The stamp lines of a stamp file's text, without the header, comments and blank lines.
QStringList stampLinesOf(const QString& text);

// A stamp file's text for `lines`: the header, then one stamp a line.
QString stampFileText(const QStringList& lines);

// Writes `lines` as the stamp file `fileName` into `folder` (a run's or the preview's private
// folder) and returns its path; empty, with `error` set, when it cannot be written. A file of
// that name is replaced.
QString writeStampListFile(const QStringList& lines, const QString& folder, const QString& fileName,
                           QString* error);
