#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A warning the PDF tool gave for a file it stamped: a short stable code
// ("text-larger-than-page") and the sentence it wrote.
struct ToolWarning {
    QString code;
    QString text;
    bool operator==(const ToolWarning&) const = default;
};

// What became of one listed file in a run, in list order: the window's summary and details,
// the command line's report and the preview all render it; none of them reads another's text.
struct FileOutcome {
    enum class Kind {
        Stamped,             // a result was written and the tool had nothing to say
        StampedWithWarnings, // a result was written; `warnings` says what the user must know
        Skipped,             // left alone on purpose; `reason` says why
        Failed,              // no result; `reason` is the final reason
        NotReached,          // the run was stopped before (or while) this file was stamped
        PasswordNeeded,      // no result: the file is protected, and no password given opened it;
                             // `reason` says "needs a password" or "wrong password"
    };
    QString sourcePath;
    Kind kind = Kind::Failed;
    QString resultPath;          // Stamped*: the file written
    QString reason;              // Skipped, Failed, NotReached: why, in plain words
    QList<ToolWarning> warnings; // StampedWithWarnings: every warning, in the order given
    QString renamedBecause;      // Stamped* under a numbered name: why the plain one was taken
    bool nameShortened = false;  // Stamped*: the result's name was cut to fit the file system
    QString batesRange;    // Stamped with %Bates: the numbers this file got, "ABC0041–ABC0047"
    QStringList toolLines; // every line the tool wrote for this file, for a verbose report

    bool stamped() const { return kind == Kind::Stamped || kind == Kind::StampedWithWarnings; }
};

// Where a user interface shows the outcomes of a run in detail ("Details…" in the window).
class RunDetailsView {
public:
    virtual ~RunDetailsView() = default;
    virtual void showRunDetails(const QList<FileOutcome>& outcomes) = 0;
};
