#pragma once

#include "core/stamping/RunAndWait.h"
#include "core/stamping/RunOutcome.h"

#include <QList>
#include <QString>

#include <optional>

// What the PDF tool says about a file, read from one finished call.
//
// The tool writes one line per message on its error channel:
//   cpdf: FILE: warning: CODE: text     a warning; the file was still stamped
//   cpdf: FILE: reason                  the reason of a failure, always the last line
// FILE is the input path as given, with control characters written as \xHH so that a line is
// always one line; CODE is a short stable word ("text-larger-than-page"). On success the tool
// may print "next-bates N" on its output channel: the Bates number after the file's last.
struct ToolMessages {
    QList<ToolWarning> warnings;
    QString failure; // the final reason of a failed call, without the file's name
    std::optional<qint64> nextBates;
};

// `path` as the tool writes it in its messages.
QString toolMessageSubject(const QString& path);

// Reads the messages of a finished call on `inputPath`. Lines that do not follow the form above
// (a library's own note, say) are kept as warnings with the code "tool-message" when the call
// succeeded, so nothing the tool says is lost.
ToolMessages readToolMessages(const RunAndWaitResult& result, const QString& inputPath);

// The reason to show for a tool call that did not produce its output: the tool's final reason,
// or what became of the process.
QString toolFailureReason(const RunAndWaitResult& result, const QString& inputPath);

// True when the call ended normally with exit code 0.
bool toolSucceeded(const RunAndWaitResult& result);

// True when the call ended normally with nothing to do on the file (exit code 6): no page of
// it is among the pages chosen. That is not a failure of the file; the tool's final line
// says what there was nothing to do on.
bool toolFoundNoPageToStamp(const RunAndWaitResult& result);
// The tool's exit code for a protected input it could not open: no password was given, or the
// one given opens it neither as user nor as owner.
inline constexpr int kToolPasswordExit = 7;

enum class PasswordRefusal {
    Needed, // a protected file, and no password was given
    Wrong,  // the password given does not open it
};

// Why the call could not open its protected input; nothing for any other outcome.
std::optional<PasswordRefusal> passwordRefusal(const RunAndWaitResult& result,
                                               const QString& inputPath);

// The reason a file's outcome gives for a refusal: "needs a password", "wrong password".
QString passwordRefusalReason(PasswordRefusal refusal);

// The tool's batch mode (`cpdf -batch`, protocol version 1) carries the same calls as lines of
// JSON: a job line names an id and the call's arguments, and the result line for it brings back
// the id with the exit code and the lines the call printed, so the readers above work on a
// batch result exactly as on a finished process.
inline constexpr int kBatchProtocolVersion = 1;

// The job line for one call, with its line break.
QByteArray batchJobLine(const QString& id, const QStringList& arguments);

struct BatchAnswer {
    QString id;
    RunAndWaitResult result; // started, with the exit code and both channels' lines
};

// Reads one result line (without its line break); nothing when it is not a result of this
// protocol version.
std::optional<BatchAnswer> readBatchAnswer(const QByteArray& line);

// A batch worker's output as it comes, handed out one complete result line at a time.
class BatchAnswerLines {
public:
    void append(const QByteArray& output) { m_pending += output; }
    // The next complete line, without its line break; nothing while none is complete.
    std::optional<QByteArray> next();
    // The bytes of a line not yet complete (a worker that writes an endless line is not to be
    // trusted).
    qsizetype incompleteSize() const { return m_pending.size(); }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};
