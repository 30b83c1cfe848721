#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Claims on result paths that every run respects, in this program and in any other instance of
// it, on this machine or another one writing into the same shared folder: a run claims each
// result name before it writes anything, and holds its claims until it ends. A name another run
// holds is taken, whatever the run's policy for existing results says; so two batches into one
// folder never replace each other's results, and numbering counts the other run's numbers.
//
// A claim is a small hidden file beside the result (".velatrix-claim-" and a digest of the
// result's name, so it fits any name length) that names the host, the process and its start
// time. A claim whose process is gone (a run that was killed) is stale, and the next run that
// wants the name takes it over. A claim from another host counts for a week.
class ResultClaims {
public:
    ResultClaims() = default;
    ~ResultClaims();
    ResultClaims(const ResultClaims&) = delete;
    ResultClaims& operator=(const ResultClaims&) = delete;

    enum class Claim {
        Ours,          // the name is this run's now (or already was)
        HeldElsewhere, // another run that is still under way holds it
        NotPossible,   // no claim can be written there (a read-only folder); the name is free as
                       // far as anyone knows, and writing the result will say what is wrong
    };

    // Claims `resultPath` for this run.
    Claim claim(const QString& resultPath);

    // True when a run other than this one holds `resultPath`.
    bool heldElsewhere(const QString& resultPath) const;

    // Gives up one claim (a name that turned out not to be needed).
    void release(const QString& resultPath);

    // Gives up every claim of this run.
    void releaseAll();

    // The claim file that guards `resultPath`.
    static QString claimFilePath(const QString& resultPath);

    // Removes the claims in `folder` whose run is gone (killed before it could remove them).
    // Each folder is swept once per ResultClaims.
    void sweepStaleClaims(const QString& folder);

private:
    QSet<QString> m_claimed; // claim files this run wrote
    QSet<QString> m_swept;   // folders whose stale claims are gone
};
