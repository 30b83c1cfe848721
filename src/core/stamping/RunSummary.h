#pragma once

#include "core/stamping/RunOutcome.h"

#include <QList>
#include <QString>

// The words of a run's outcomes, for the window's closing message and the batch's summary.

// The closing message of a run whose files ended as `outcomes` (list order). "Done." only when
// every file was stamped without a warning. Otherwise the first line counts each kind ("3 of 5
// files stamped, 1 of them with warnings; 1 skipped; 1 could not be stamped; 1 not opened
// without the right password."), after
// "Stopped after N of M files." when the run was stopped, and these sections follow, each only
// when it has lines:
// - "N of M files could not be stamped:", one line per reason in the order first met: "name:
//   reason" for one file, "K files: reason (a.pdf, b.pdf, ...)" for several (five names at most,
//   then "and J more"); ten reasons at most, then "and K more". A failed file whose name another
//   failed file shares is shown with its folder: "a.pdf (/in/other)";
// - "N files were protected by a password:", "name: needs a password: ..." or "name: wrong
//   password: ...";
// - "N files were stamped with warnings:", "name: warning" (its first; "(and K more)");
// - "N files were skipped:", "name: reason";
// - "N files were not stamped, as the run was stopped:" with their names;
// - "N files were saved under another name:", "name (folder): saved as RESULT, as REASON";
// - "Bates numbers:", "name: ABC0001–ABC0004".
// Lines are separated by "\n"; each section lists ten lines at most, then "and K more".
// A run that takes stamps off (`removal`) says "unstamped" where a stamping run says "stamped".
QString stampSummary(const QList<FileOutcome>& outcomes, bool stopped = false,
                     bool removal = false);

// True when the closing message is "Done.": every file stamped without a warning.
bool allStampedCleanly(const QList<FileOutcome>& outcomes);

// The Bates range a file got: its first and last number, each zero-padded to `digits`, led
// by `prefix` and followed by `suffix` ("ABC0041–ABC0047", "B[005]–B[009]"); one number alone
// when the file has one page stamped.
QString batesRangeText(const QString& prefix, qint64 first, qint64 last, int digits,
                       const QString& suffix = QString());

// One Bates number as the stamp shows it: the prefix and the number padded to `digits`.
QString batesNumberText(const QString& prefix, qint64 number, int digits,
                        const QString& suffix = QString());

// The text directly before the first %Bates of a stamp text, back to a blank or another
// placeholder: "Case ABC-%Bates" gives "ABC-".
QString batesPrefixOf(const QString& stampText);

// The text directly after the first %Bates of a stamp text, up to a blank or another
// placeholder: "B[%Bates] of %EndPage" gives "]".
QString batesSuffixOf(const QString& stampText);
