#pragma once

#include "core/stamping/RunOutcome.h"
#include "core/stamping/RunPlan.h"

#include <QByteArray>
#include <QList>

// The batch's events for `velatrix --stamp --json`: one JSON object a line on standard output,
// each with "version" (the form of the events; a field is only ever added within a version)
// and "event":
//   planned   the run's plan: "files", "to_stamp", "to_skip", "to_fail", "dry_run"
//   plan      (--dry-run) one planned file: "index", "source", "action" (stamp, skip, fail),
//             "output", "reason", "renamed_because"
//   started   the tool started on a file: "index", "source"
//   file      a file is done with: "index", "source", "status" (stamped,
//             stamped-with-warnings, skipped, failed, not-reached), "output", "warnings"
//             ([{"code", "text"}]), "reason", "bates", "renamed_because"
//   moved     (--watch --done-folder) a source went into the done folder: "index", "source",
//             "done" (its new path)
//   finished  the run is over: "stamped", "stamped_with_warnings", "skipped", "failed",
//             "not_reached", "exit_code"
// Paths are absolute; a field without a value is an empty string.
namespace jsonevents {

constexpr int kVersion = 1;

QByteArray planned(const RunPlan& plan, bool dryRun);
QByteArray plannedFile(const PlannedFile& file);
QByteArray started(int index, const QString& source);
QByteArray fileDone(int index, const FileOutcome& outcome);
QByteArray moved(int index, const QString& source, const QString& donePath);
QByteArray finished(const QList<FileOutcome>& outcomes, int exitCode);

// The status word of an outcome: "stamped", "stamped-with-warnings", ...
QString statusOf(FileOutcome::Kind kind);

} // namespace jsonevents
