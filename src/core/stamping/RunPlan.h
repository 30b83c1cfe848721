#pragma once

#include "core/stamping/ResultClaims.h"
#include "core/stamping/ResultName.h"
#include "core/stamping/StampSettings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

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
// - a result's name comes from the settings' name pattern (ResultName.h), with {date} and
//   {time} of the moment the run is planned;
// - a name longer than the file system takes is shortened, cutting the source's name and
//   keeping the pattern's own text, any number and the extension.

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
    // Stamp: the name pattern uses the Bates numbers, which only stamping finds. `result` is a
    // provisional name (the fields written as they are) that the tool writes to; the final
    // name is decided by ResultNamer::nameAfterStamping, by the same rules, and the result
    // renamed to it.
    bool namedAfterStamping = false;
};

class ResultNamer;

struct RunPlan {
    StampSettings settings;
    QList<PlannedFile> files;
    // Decides the names that wait for stamping, against the names given so far; it uses the
    // run's claims, so it serves only while they are held.
    std::shared_ptr<ResultNamer> namer;
};

// Decides and claims result names: every name while a run is planned, and later the names that
// depend on what stamping found.
class ResultNamer {
public:
    ResultNamer(const StampSettings& settings, ResultClaims& claims, const QDateTime& runStart,
                const QLocale& locale);

    // Every listed file, so that no result takes a source's name.
    void noteSources(const QList<RunEntry>& entries);

    // What becomes of the entry at `position` (from 1) and where its result goes.
    PlannedFile plan(const RunEntry& entry, int position);

    // The final name of a file planned with namedAfterStamping, now that its first and last
    // Bates numbers are known (as the stamp shows them): Stamp with the claimed `result`, or
    // Skip or Fail with the reason, as plan() would have decided with these numbers.
    PlannedFile nameAfterStamping(const PlannedFile& file, const QString& batesFirst,
                                  const QString& batesLast);

private:
    QString candidate(const QString& folder, const ResultName& name, int number, bool* shortened);
    int nameLimit(const QString& folder);
    QString takenBecause(const QString& path) const;
    void decideResult(PlannedFile& file, const QString& folder, const ResultName& name,
                      bool provisional);
    bool claim(const QString& path);

    const StampSettings m_settings;
    ResultClaims& m_claims;
    const QDateTime m_runStart;
    const QLocale m_locale;
    QSet<QString> m_sources;
    QSet<QString> m_given;
    QHash<QString, int> m_limits;
};

// Plans a run over `entries` with `settings`, claiming every result name in `claims`; the
// name pattern's {date} and {time} are those of `runStart` in `locale`.
RunPlan planRun(const QList<RunEntry>& entries, const StampSettings& settings, ResultClaims& claims,
                const QDateTime& runStart = QDateTime::currentDateTime(),
                const QLocale& locale = QLocale::system());

// The name the result of `source`, at `position` in the list, gets from `pattern` before any
// number or shortening: what the window shows beside the pattern. Empty, with `problem` set
// when given, when the pattern gives this file no name of its own.
QString resultNameOf(const QString& pattern, const QString& source, int position,
                     const QDateTime& runStart, const QLocale& locale = QLocale::system(),
                     QString* problem = nullptr);

// The longest file name, in the encoded bytes the file system counts, that `folder` takes.
int longestFileName(const QString& folder);

// `name` with " (N)" after its stem for a number above 1, and its extension, made to fit in
// `limit` encoded bytes by cutting its cuttable part at a character boundary; unchanged when
// it fits.
QString fittedResultName(const ResultName& name, int number, int limit);
