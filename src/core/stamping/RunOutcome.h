#pragma once

#include <QList>
#include <QString>

// What became of one listed file in a run, in list order: the results list behind the
// summary's "Details…" and the command line's report read it.
struct FileOutcome {
    enum class Kind { Stamped, Skipped, Failed };
    QString sourcePath;
    Kind kind = Kind::Failed;
    QString resultPath; // Stamped: the file written
    QString reason;     // Skipped or Failed: why, in plain words
    QString batesRange; // Stamped with %Bates: the numbers this file got, "ABC0041–ABC0047"
};

// Where a user interface shows the outcomes of a run in detail ("Details…" in the window).
class RunDetailsView {
public:
    virtual ~RunDetailsView() = default;
    virtual void showRunDetails(const QList<FileOutcome>& outcomes) = 0;
};
