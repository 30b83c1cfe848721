/*
 * Splits, reads and writes the stamp list format: splitShellWords breaks a line into words,
 * picturesOfStampLine uses it to find the files after -add-image, stampLinesOf keeps only a text's
 * stamp lines, and stampFileText and writeStampListFile produce the text and file that
 * stampLinesOf reads back. A header is written first and skipped on reading, so writing lines and
 * reading them back gives the same list.
 */
#include "core/stamping/StampList.h"

#include <QDir>
#include <QSaveFile>

namespace {

const QString kHeader = QStringLiteral("velatrix-stamps 1");

} // namespace

// Single quotes take everything up to the next single quote literally, and an empty pair ('')
// still yields an empty word. Only blank, tab and carriage return separate words; a newline counts
// as an ordinary character. Example: a 'b c'd gives ["a", "b cd"].
std::optional<QStringList> splitShellWords(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return std::nullopt;
            word += text.mid(i + 1, end - i - 1);
            inWord = true;
            i = end;
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == QLatin1Char('"'))
                    break;
                // Inside double quotes a backslash escapes only these.
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size() &&
                    QStringLiteral("\"\\$`").contains(text[i + 1]))
                    ++i;
                word += text[i];
            }
        } else if (c == QLatin1Char('\\')) {
            // A backslash at the very end has nothing to escape and is treated like an open quote.
            if (i + 1 >= text.size())
                return std::nullopt;
            word += text[++i];
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QStringList picturesOfStampLine(const QString& line) {
    QStringList pictures;
    const std::optional<QStringList> words = splitShellWords(line);
    // The bound i + 1 < size ignores a trailing -add-image with no file after it. A line with an
    // open quote gives no words and so no pictures.
    for (qsizetype i = 0; words && i + 1 < words->size(); ++i) {
        if (words->at(i) == QLatin1String("-add-image"))
            pictures.append(words->at(i + 1));
    }
    return pictures;
}

QStringList stampLinesOf(const QString& text) {
    QStringList lines;
    bool first = true;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The header is recognised only as the first line that is not blank or a comment, with
        // runs of inner blanks ignored. A later line that looks like it is kept as a stamp.
        const bool header = first && line.simplified() == kHeader;
        first = false;
        if (!header)
            lines.append(line);
    }
    return lines;
}

QString stampFileText(const QStringList& lines) {
    // With no lines this gives the header and one empty line, which stampLinesOf skips.
    return kHeader + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString writeStampListFile(const QStringList& lines, const QString& folder, const QString& fileName,
                           QString* error) {
    const QString path = QDir(folder).filePath(fileName);
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
    // leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(stampFileText(lines).toUtf8()) < 0 ||
        !file.commit()) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return QString();
    }
    return path;
}
