/*
 * Turns the batch's plan, its per-file progress and its totals into JSON event lines for standard
 * output. Each public function builds a QJsonObject of its fields and hands it to line(), which
 * adds the version and the event name and serializes the object as one line. shown() and the two
 * word mappers put paths and enumeration values into the text form the events carry. The functions
 * share no state, so the order of the lines is the caller's.
 */
#include "app/JsonEvents.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace jsonevents {
namespace {

// Takes the object by value so the two common fields can be added without touching the caller's
// object. They are inserted last, so they replace any field of the same name. The compact form
// puts no line break inside the object, because newlines within strings are escaped, so the
// trailing '\n' gives exactly one event per line and a reader can split on it.
QByteArray line(QJsonObject event, const QString& name) {
    event.insert(QStringLiteral("version"), kVersion);
    event.insert(QStringLiteral("event"), name);
    return QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
}

// An empty path stays empty, which is how the events show a field without a value. Any other path
// gets the platform's separators, which are backslashes on Windows.
QString shown(const QString& path) {
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(path);
}

// Fail, and any value outside the enumeration, both fall out of the switch to "fail". This also
// keeps the function from ending without a return.
QString actionOf(PlannedFile::Action action) {
    switch (action) {
    case PlannedFile::Action::Stamp:
        return QStringLiteral("stamp");
    case PlannedFile::Action::Skip:
        return QStringLiteral("skip");
    case PlannedFile::Action::Fail:
        break;
    }
    return QStringLiteral("fail");
}

} // namespace

// NotReached, and any value outside the enumeration, fall out of the switch to the final
// "not-reached".
QString statusOf(FileOutcome::Kind kind) {
    switch (kind) {
    case FileOutcome::Kind::Stamped:
        return QStringLiteral("stamped");
    case FileOutcome::Kind::StampedWithWarnings:
        return QStringLiteral("stamped-with-warnings");
    case FileOutcome::Kind::Skipped:
        return QStringLiteral("skipped");
    case FileOutcome::Kind::Failed:
        return QStringLiteral("failed");
    case FileOutcome::Kind::PasswordNeeded:
        return QStringLiteral("password-needed");
    case FileOutcome::Kind::NotReached:
        break;
    }
    return QStringLiteral("not-reached");
}

QByteArray planned(const RunPlan& plan, bool dryRun) {
    int stamp = 0, skip = 0, fail = 0;
    for (const PlannedFile& file : plan.files) {
        // A bool added to an int counts 1 when it is true, so each file raises exactly one of the
        // three counters.
        stamp += file.action == PlannedFile::Action::Stamp;
        skip += file.action == PlannedFile::Action::Skip;
        fail += file.action == PlannedFile::Action::Fail;
    }
    return line({{QStringLiteral("files"), static_cast<int>(plan.files.size())},
                 {QStringLiteral("to_stamp"), stamp},
                 {QStringLiteral("to_skip"), skip},
                 {QStringLiteral("to_fail"), fail},
                 {QStringLiteral("dry_run"), dryRun}},
                QStringLiteral("planned"));
}

QByteArray plannedFile(const PlannedFile& file) {
    return line({{QStringLiteral("index"), file.entry},
                 {QStringLiteral("source"), shown(file.source)},
                 {QStringLiteral("action"), actionOf(file.action)},
                 {QStringLiteral("output"), shown(file.result)},
                 {QStringLiteral("reason"), file.reason},
                 {QStringLiteral("renamed_because"), file.renamedBecause}},
                QStringLiteral("plan"));
}

QByteArray started(int index, const QString& source) {
    return line({{QStringLiteral("index"), index}, {QStringLiteral("source"), shown(source)}},
                QStringLiteral("started"));
}

QByteArray fileDone(int index, const FileOutcome& outcome) {
    // Each warning becomes an object of its code and its text. An outcome without warnings gives
    // an empty array, not a missing field.
    QJsonArray warnings;
    for (const ToolWarning& w : outcome.warnings)
        warnings.append(
            QJsonObject{{QStringLiteral("code"), w.code}, {QStringLiteral("text"), w.text}});
    return line({{QStringLiteral("index"), index},
                 {QStringLiteral("source"), shown(outcome.sourcePath)},
                 {QStringLiteral("status"), statusOf(outcome.kind)},
                 {QStringLiteral("output"), shown(outcome.resultPath)},
                 {QStringLiteral("warnings"), warnings},
                 {QStringLiteral("reason"), outcome.reason},
                 {QStringLiteral("bates"), outcome.batesRange},
                 {QStringLiteral("renamed_because"), outcome.renamedBecause}},
                QStringLiteral("file"));
}

QByteArray moved(int index, const QString& source, const QString& donePath) {
    return line({{QStringLiteral("index"), index},
                 {QStringLiteral("source"), shown(source)},
                 {QStringLiteral("done"), shown(donePath)}},
                QStringLiteral("moved"));
}

QByteArray finished(const QList<FileOutcome>& outcomes, int exitCode) {
    // The counts are indexed by the enumeration's numeric value, so both the array and the fields
    // below depend on the order Stamped, StampedWithWarnings, Skipped, Failed, NotReached,
    // PasswordNeeded. The assertion stops the build if PasswordNeeded moves away from 5, the last
    // of the six slots.
    int counts[6] = {};
    for (const FileOutcome& o : outcomes)
        ++counts[static_cast<int>(o.kind)];
    static_assert(static_cast<int>(FileOutcome::Kind::PasswordNeeded) == 5);
    return line({{QStringLiteral("stamped"), counts[0]},
                 {QStringLiteral("stamped_with_warnings"), counts[1]},
                 {QStringLiteral("skipped"), counts[2]},
                 {QStringLiteral("failed"), counts[3]},
                 {QStringLiteral("not_reached"), counts[4]},
                 {QStringLiteral("password_needed"), counts[5]},
                 {QStringLiteral("exit_code"), exitCode}},
                QStringLiteral("finished"));
}

} // namespace jsonevents
