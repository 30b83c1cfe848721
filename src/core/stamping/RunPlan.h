#pragma once

#include "core/stamping/ResultClaims.h"
#include "core/stamping/StampSettings.h"

#include <QList>
#include <QString>

// The plan of a stamp run, made once before its first file: an unchanging copy of every
// setting, the listed files with duplicates removed, and for each file what will be done with
// it and where its result goes. Every result name is decided and claimed (see ResultClaims)
// before anything is written, in list order:
// - a result never replaces a file that is a source of the same run, nor a result another run
//   under way holds: such a name gets a number, whatever the policy;
// - two sources with the same result name get distinct names: the later one a number;
// - a result from before the run is replaced, left alone (the source is skipped) or kept beside
//   a numbered one, as the "Existing Result" policy says;
// - with "Keep the folder structure" a result goes under the output folder at its source's
//   path relative to the folder the source was found in;
// - a name longer than the file system takes is shortened, keeping "_Stamped", any number and
//   the extension.

// One listed file as the run receives it.
struct RunEntry {
    QString path;
    QString baseFolder; // the folder it was found in (a walked folder); empty: its own folder
    QString skipReason; // set when the entry cannot be worked on at all (an unreadable folder)
};

struct PlannedFile {
    enum class Action { Stamp, Skip, Fail };
    int entry = 0; // the position in the list, from 1
    QString source;
    Action action = Action::Stamp;
    QString result;         // Stamp: where the result goes, claimed for this run
    QString reason;         // Skip, Fail: why, in plain words
    QString renamedBecause; // Stamp under a numbered name: why the plain name was not used
    bool shortened = false; // the result's name was cut to fit the file system
};

struct RunPlan {
    StampSettings settings;
    QList<PlannedFile> files;
};

// Plans a run over `entries` with `settings`, claiming every result name in `claims`.
RunPlan planRun(const QList<RunEntry>& entries, const StampSettings& settings,
                ResultClaims& claims);

// The longest file name, in the encoded bytes the file system counts, that `folder` takes.
int longestFileName(const QString& folder);

// `name` (a stem, "_Stamped", an optional " (N)" and an extension) made to fit in `limit`
// encoded bytes by cutting the stem at a character boundary; unchanged when it fits.
QString fittedResultName(const QString& stem, int number, const QString& extension, int limit,
                         const QString& mark = QStringLiteral("_Stamped"));
