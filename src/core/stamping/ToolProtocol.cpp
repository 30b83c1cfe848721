/*
 * Turns what the PDF tool prints into this program's terms, and writes and reads the lines of its
 * batch mode. readToolMessages splits a finished call's error channel into warnings and one final
 * reason, after cutting the tool's prefix and the file's subject from each line. toolFailureReason
 * and passwordRefusal build on it and on the result's flags. batchJobLine writes a job as one JSON
 * line by hand. readBatchAnswer turns a result line back into a RunAndWaitResult, so the same
 * readers work on it, while BatchAnswerLines holds worker output until a line break arrives.
 */
#include "core/stamping/ToolProtocol.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kToolPrefix = QStringLiteral("cpdf: ");
const QString kWarningMark = QStringLiteral("warning: ");

// The message of one "cpdf: ..." line with the subject removed; the line unchanged when it names
// another subject.
QString withoutSubject(const QString& message, const QString& subject) {
    // Only a leading subject is cut. With subject "a.pdf", "a.pdf: bad page" gives "bad page", and
    // "b.pdf: bad page" is kept whole.
    const QString named = subject + QStringLiteral(": ");
    return message.startsWith(named) ? message.mid(named.size()) : message;
}

// "CODE: text" after "warning: ", or the whole text under a generic code.
ToolWarning warningFrom(const QString& body) {
    // The code must start with a lower-case letter or digit and hold only those and hyphens.
    // "text-larger-than-page: too big" gives that code and "too big", while "Some note" falls to
    // "tool-message".
    static const QRegularExpression coded(QStringLiteral("^([a-z0-9][a-z0-9-]*): (.*)$"));
    const QRegularExpressionMatch m = coded.match(body);
    if (m.hasMatch())
        return {m.captured(1), m.captured(2)};
    return {QStringLiteral("tool-message"), body};
}

// The tool is hidden inside the program: advice to run it means nothing to the user.
QString withoutToolAdvice(QString message) {
    // Cuts a parenthesised remark naming the help option, together with the blanks before it.
    // Nested parentheses are not matched, so a remark holding any stays.
    static const QRegularExpression toolAdvice(
        QStringLiteral(R"(\s*\([^()]*\bcpdf -help\b[^()]*\))"));
    return message.remove(toolAdvice);
}

std::optional<qint64> nextBatesFrom(const QString& standardOutput) {
    // With the multiline option, ^ and $ match at each line, so the first "next-bates N" line
    // anywhere counts. A number too large for qint64 fails toLongLong and gives nothing.
    static const QRegularExpression line(QStringLiteral("^next-bates (\\d+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(standardOutput);
    bool ok = false;
    const qint64 next = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(next) : std::nullopt;
}

// `text` as a JSON string, in UTF-8. Written by hand: a job line is made for every file of a
// run, and a JSON document built for it costs several times the rest of the file's handling.
void appendJsonString(QByteArray& line, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    line += '"';
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            line += '\\';
            line += c;
        } else if (byte < 0x20) {
            line += "\\u00";
            line += hex[byte >> 4];
            line += hex[byte & 0x0F];
        } else {
            line += c;
        }
    }
    line += '"';
}

} // namespace

QString toolMessageSubject(const QString& path) {
    QString subject;
    subject.reserve(path.size());
    // Each UTF-16 unit below 0x20, and DEL, becomes \x with two lower-case hex digits, so a line
    // feed gives "\x0a". Every other unit is kept as it is.
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            subject += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        else
            subject += c;
    }
    return subject;
}

bool toolSucceeded(const RunAndWaitResult& result) {
    return result.started && !result.crashed && !result.abandoned && result.exitCode == 0;
}

bool toolFoundNoPageToStamp(const RunAndWaitResult& result) {
    constexpr int kNoPageMatches = 6;
    return result.started && !result.crashed && !result.abandoned &&
           result.exitCode == kNoPageMatches;
}

ToolMessages readToolMessages(const RunAndWaitResult& result, const QString& inputPath) {
    ToolMessages messages;
    const QString subject = toolMessageSubject(inputPath);
    const bool succeeded = toolSucceeded(result);
    const QStringList lines = result.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // A line without the prefix is kept only after a success and dropped after a failure. When
        // it holds the subject followed by ": ", everything up to and including that is cut.
        if (!line.startsWith(kToolPrefix)) {
            // A library's own note names the file in its own way; the user knows which file.
            const QString named = subject + QStringLiteral(": ");
            const qsizetype at = line.indexOf(named);
            if (succeeded)
                messages.warnings.append(
                    {QStringLiteral("tool-message"), at < 0 ? line : line.mid(at + named.size())});
            continue;
        }
        const QString message = withoutSubject(line.mid(kToolPrefix.size()), subject);
        if (message.startsWith(kWarningMark))
            messages.warnings.append(warningFrom(message.mid(kWarningMark.size())));
        else
            messages.failure = withoutToolAdvice(message); // the last such line is the reason
    }
    // The Bates number is read only after a success, so a failed call never moves the numbering
    // on.
    if (succeeded)
        messages.nextBates = nextBatesFrom(result.standardOutput);
    return messages;
}

QString toolFailureReason(const RunAndWaitResult& result, const QString& inputPath) {
    // The checks go from the most basic to the most specific: worker fault, then start failure,
    // then crash, and only then the tool's own words.
    if (!result.workerFault.isEmpty())
        return result.workerFault;
    if (!result.started)
        return QCoreApplication::translate("ToolProtocol", "the PDF tool could not be started (%1)")
            .arg(result.startError);
    if (result.crashed)
        return QCoreApplication::translate("ToolProtocol", "the PDF tool stopped unexpectedly");
    QString message = readToolMessages(result, inputPath).failure;
    // The first error line stands in only when no line had the tool's prefix. When the prefixed
    // lines were all warnings, the exit-code text is used instead.
    if (message.isEmpty() && !result.standardError.contains(kToolPrefix))
        message = withoutToolAdvice(result.firstStderrLine.trimmed());
    if (result.exitCode != 0) {
        if (message.isEmpty())
            return QCoreApplication::translate("ToolProtocol",
                                               "the PDF tool failed with exit code %1")
                .arg(result.exitCode);
        return message;
    }
    // Exit code 0 means the tool gave no reason, so the missing output is what gets reported.
    return QCoreApplication::translate("ToolProtocol", "the PDF tool wrote no output file");
}

std::optional<PasswordRefusal> passwordRefusal(const RunAndWaitResult& result,
                                               const QString& inputPath) {
    if (!result.started || result.crashed || result.abandoned ||
        result.exitCode != kToolPasswordExit)
        return std::nullopt;
    const QString failure = readToolMessages(result, inputPath).failure;
    // Any other final reason, an empty one included, counts as Needed.
    return failure.startsWith(QLatin1String("wrong password")) ? PasswordRefusal::Wrong
                                                               : PasswordRefusal::Needed;
}

QString passwordRefusalReason(PasswordRefusal refusal) {
    switch (refusal) {
    case PasswordRefusal::Wrong:
        return QCoreApplication::translate("ToolProtocol",
                                           "wrong password: the password given does not open it");
    case PasswordRefusal::Needed:
        break;
    }
    return QCoreApplication::translate("ToolProtocol", "needs a password: the file is protected");
}

QByteArray batchJobLine(const QString& id, const QStringList& arguments) {
    // For id "7" and arguments ["-version"] this builds {"v":1,"id":"7","args":["-version"]} and
    // then a line break.
    QByteArray line = "{\"v\":" + QByteArray::number(kBatchProtocolVersion) + ",\"id\":";
    appendJsonString(line, id);
    line += ",\"args\":[";
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            line += ',';
        appendJsonString(line, arguments[i]);
    }
    line += "]}\n";
    return line;
}

std::optional<BatchAnswer> readBatchAnswer(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject answer = document.object();
    const QJsonValue exit = answer.value(QStringLiteral("exit"));
    // toInt(-1) makes a missing or non-numeric version fail the check, and the exit code must be a
    // JSON number.
    if (answer.value(QStringLiteral("v")).toInt(-1) != kBatchProtocolVersion || !exit.isDouble())
        return std::nullopt;
    const auto joined = [&answer](const QString& channel) {
        QStringList lines;
        for (const QJsonValue& line : answer.value(channel).toArray())
            lines.append(line.toString());
        // A channel that is not empty ends with a line break, as a process's output would.
        // Elements that are not strings become empty lines, and a missing array gives an empty
        // text.
        return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    };
    BatchAnswer result;
    result.id = answer.value(QStringLiteral("id")).toString();
    result.result.started = true;
    result.result.exitCode = exit.toInt();
    result.result.standardOutput = joined(QStringLiteral("stdout"));
    result.result.standardError = joined(QStringLiteral("stderr"));
    // A channel that is not empty always ends in a line break, so end is found. An empty channel
    // gives -1, and left(-1) returns the empty text unchanged.
    const qsizetype end = result.result.standardError.indexOf(QLatin1Char('\n'));
    result.result.firstStderrLine = result.result.standardError.left(end);
    return result;
}

std::optional<QByteArray> BatchAnswerLines::next() {
    // An unfinished tail stays in m_pending for the next append. "a\nb" gives "a", then nothing
    // until more output arrives.
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    return line;
}
