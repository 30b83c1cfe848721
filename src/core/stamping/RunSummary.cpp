/*
 * Turns a run's file outcomes into the closing message, and formats Bates numbers and the text
 * around %Bates in a stamp text. stampSummary makes one pass over the outcomes, sorting each into
 * the lines of its sections, then puts the count line from countLine first and adds each non-empty
 * section in a fixed order. limitedLines caps a section at ten lines, and failureLines groups
 * failed files by reason. doneWord picks the stamping or the unstamping wording; both texts are
 * marked with QT_TRANSLATE_NOOP so that both reach translation.
 */
#include "core/stamping/RunSummary.h"

#include "core/files/PathUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// At most ten lines per section, and at most ten reasons in the failure section.
constexpr qsizetype kListedLines = 10;
// Names shown for one failure reason that several files share.
constexpr qsizetype kNamesPerReason = 5;

using Kind = FileOutcome::Kind;

QString shownFolder(const QString& path) {
    // A root such as "/" keeps its separator, because only text longer than one character is
    // chopped.
    QString shown = QDir::toNativeSeparators(folderPart(QDir::toNativeSeparators(path)));
    if (shown.size() > 1 && shown.endsWith(QDir::separator()))
        shown.chop(1);
    return shown;
}

QString nameOf(const FileOutcome& outcome) {
    const QString name = fileNamePart(QDir::toNativeSeparators(outcome.sourcePath));
    // An entry without a file name part is shown with these words.
    return name.isEmpty() ? QCoreApplication::translate("RunSummary", "an empty entry") : name;
}

QString files(qsizetype count) {
    return count == 1 ? QCoreApplication::translate("RunSummary", "1 file")
                      : QCoreApplication::translate("RunSummary", "%1 files").arg(count);
}

QString were(qsizetype count) {
    return count == 1 ? QCoreApplication::translate("RunSummary", "1 file was")
                      : QCoreApplication::translate("RunSummary", "%1 files were").arg(count);
}

// Lines, each after a line break, ten at most, then "and K more".
QString limitedLines(const QStringList& lines) {
    // Each line is led by a line break, so the text goes straight after a heading; no lines give
    // empty text, and 13 lines give ten and "and 3 more".
    QString text;
    const qsizetype listed = std::min(lines.size(), kListedLines);
    for (qsizetype i = 0; i < listed; ++i)
        text += QLatin1Char('\n') + lines[i];
    if (lines.size() > listed)
        text +=
            QCoreApplication::translate("RunSummary", "\nand %1 more").arg(lines.size() - listed);
    return text;
}

// The failed files' names, with the folder where another failed file has the same name.
QStringList shownFailureNames(const QList<const FileOutcome*>& failed) {
    // Two passes: the first counts each shown name, the second adds the folder where a name is
    // counted more than once. Example: a.pdf failing in /in and in /in/other is shown as "a.pdf
    // (/in)" and "a.pdf (/in/other)".
    QHash<QString, int> uses;
    for (const FileOutcome* f : failed)
        ++uses[nameOf(*f)];
    QStringList names;
    for (const FileOutcome* f : failed) {
        const bool shared = uses.value(nameOf(*f)) > 1 && !shownFolder(f->sourcePath).isEmpty();
        names.append(shared ? nameOf(*f) + QStringLiteral(" (") + shownFolder(f->sourcePath) +
                                  QLatin1Char(')')
                            : nameOf(*f));
    }
    return names;
}

QString failureLines(const QList<const FileOutcome*>& failed) {
    // names[i] belongs to failed[i]; the grouping below relies on that order.
    const QStringList names = shownFailureNames(failed);
    QStringList reasons; // in the order first met, each with the names of its files
    QHash<QString, QStringList> namesByReason;
    // QHash keeps no order, so the reasons' first-met order is kept in a separate list.
    for (qsizetype i = 0; i < failed.size(); ++i) {
        const QString& reason = failed[i]->reason;
        if (!namesByReason.contains(reason))
            reasons.append(reason);
        namesByReason[reason].append(names[i]);
    }
    QString text;
    qsizetype unlisted = 0;
    for (qsizetype r = 0; r < reasons.size(); ++r) {
        const QStringList& names = namesByReason[reasons[r]];
        // Past the tenth reason, the files of the remaining reasons are counted for one closing
        // "and K more".
        if (r >= kListedLines) {
            unlisted += names.size();
            continue;
        }
        if (names.size() == 1) {
            text += QLatin1Char('\n') + names.first() + QStringLiteral(": ") + reasons[r];
            continue;
        }
        // Example: seven files with one reason show five names, then " and 2 more".
        QString list = names.mid(0, kNamesPerReason).join(QStringLiteral(", "));
        if (names.size() > kNamesPerReason)
            list += QCoreApplication::translate("RunSummary", " and %1 more")
                        .arg(names.size() - kNamesPerReason);
        text += QCoreApplication::translate("RunSummary", "\n%1 files: %2 (%3)")
                    .arg(names.size())
                    .arg(reasons[r], list);
    }
    if (unlisted > 0)
        text += QCoreApplication::translate("RunSummary", "\nand %1 more").arg(unlisted);
    return text;
}

QString warningLine(const FileOutcome& o) {
    // Expects at least one warning; stampSummary calls it only for outcomes that have one.
    QString line = nameOf(o) + QStringLiteral(": ") + o.warnings.first().text;
    if (o.warnings.size() > 1)
        line +=
            QCoreApplication::translate("RunSummary", " (and %1 more)").arg(o.warnings.size() - 1);
    return line;
}

QString renameLine(const FileOutcome& o) {
    // The rename reason and the shortening are both shown when both apply, joined by "; ".
    QString why = o.renamedBecause;
    if (o.nameShortened)
        why = why.isEmpty()
                  ? QCoreApplication::translate("RunSummary",
                                                "the name was shortened to fit the file system")
                  : why + QCoreApplication::translate("RunSummary",
                                                      "; the name was shortened to fit the file "
                                                      "system");
    return QCoreApplication::translate("RunSummary", "%1 (%2): saved as %3, as %4")
        .arg(nameOf(o), shownFolder(o.sourcePath),
             fileNamePart(QDir::toNativeSeparators(o.resultPath)), why);
}

// The words of a run that stamps, or of one that takes stamps off ("unstamped").
QString doneWord(const char* stamping, const char* removal, bool removing) {
    // Translates at run time with the chosen text as the key, so both texts must be literals
    // marked with QT_TRANSLATE_NOOP in the "RunSummary" context.
    return QCoreApplication::translate("RunSummary", removing ? removal : stamping);
}

// "3 of 5 files stamped, 1 of them with warnings; 1 skipped; 1 could not be stamped."
QString countLine(const QList<FileOutcome>& outcomes, bool removal) {
    qsizetype stamped = 0, warned = 0, skipped = 0, failed = 0, notReached = 0, locked = 0;
    // Example: of five outcomes, 3 stamped (1 of them with warnings), 1 skipped and 1 failed give
    // "3 of 5 files stamped, 1 of them with warnings; 1 skipped; 1 could not be stamped."
    for (const FileOutcome& o : outcomes) {
        stamped += o.stamped();
        warned += o.kind == Kind::StampedWithWarnings;
        skipped += o.kind == Kind::Skipped;
        failed += o.kind == Kind::Failed;
        notReached += o.kind == Kind::NotReached;
        locked += o.kind == Kind::PasswordNeeded;
    }
    QString line = doneWord(QT_TRANSLATE_NOOP("RunSummary", "%1 of %2 stamped"),
                            QT_TRANSLATE_NOOP("RunSummary", "%1 of %2 unstamped"), removal)
                       .arg(stamped)
                       .arg(files(outcomes.size()));
    if (warned > 0)
        line += warned == stamped && stamped == 1
                    ? QCoreApplication::translate("RunSummary", ", with warnings")
                    : QCoreApplication::translate("RunSummary", ", %1 of them with warnings")
                          .arg(warned);
    if (skipped > 0)
        line += QCoreApplication::translate("RunSummary", "; %1 skipped").arg(skipped);
    if (failed > 0)
        line += doneWord(QT_TRANSLATE_NOOP("RunSummary", "; %1 could not be stamped"),
                         QT_TRANSLATE_NOOP("RunSummary", "; %1 could not be unstamped"), removal)
                    .arg(failed);
    if (locked > 0)
        line += QCoreApplication::translate("RunSummary", "; %1 not opened without the right "
                                                          "password")
                    .arg(locked);
    if (notReached > 0)
        line += QCoreApplication::translate("RunSummary", "; %1 not reached").arg(notReached);
    return line + QLatin1Char('.');
}

} // namespace

bool allStampedCleanly(const QList<FileOutcome>& outcomes) {
    // An empty list counts as stamped cleanly, so a run of no files reads "Done.".
    return std::all_of(outcomes.begin(), outcomes.end(),
                       [](const FileOutcome& o) { return o.kind == Kind::Stamped; });
}

QString stampSummary(const QList<FileOutcome>& outcomes, bool stopped, bool removal) {
    QList<const FileOutcome*> failed;
    QStringList warned, skipped, notReached, renamed, bates, locked;
    qsizetype finished = 0;
    for (const FileOutcome& o : outcomes) {
        // Every file that was not left unreached counts as finished, whatever its outcome.
        finished += o.kind != Kind::NotReached;
        if (o.kind == Kind::Failed)
            failed.append(&o);
        // Warning lines come only from outcomes that carry a warning, because warningLine needs
        // one.
        if (o.kind == Kind::StampedWithWarnings && !o.warnings.isEmpty())
            warned.append(warningLine(o));
        if (o.kind == Kind::Skipped)
            skipped.append(nameOf(o) + QStringLiteral(": ") + o.reason);
        if (o.kind == Kind::NotReached)
            notReached.append(nameOf(o));
        if (o.kind == Kind::PasswordNeeded)
            locked.append(nameOf(o) + QStringLiteral(": ") + o.reason);
        // Rename and Bates lines are kept only for stamped files.
        if (o.stamped() && (!o.renamedBecause.isEmpty() || o.nameShortened))
            renamed.append(renameLine(o));
        if (o.stamped() && !o.batesRange.isEmpty())
            bates.append(nameOf(o) + QStringLiteral(": ") + o.batesRange);
    }

    QString text;
    if (stopped)
        text = QCoreApplication::translate("RunSummary", "Stopped after %1 of %2.")
                   .arg(finished)
                   .arg(files(outcomes.size()));
    // A stopped run never reads "Done."; its count line follows the "Stopped after" line.
    if (!stopped && allStampedCleanly(outcomes))
        text = QCoreApplication::translate("RunSummary", "Done.");
    else
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + countLine(outcomes, removal);
    if (!failed.isEmpty())
        text +=
            doneWord(QT_TRANSLATE_NOOP("RunSummary", "\n%1 of %2 could not be stamped:"),
                     QT_TRANSLATE_NOOP("RunSummary", "\n%1 of %2 could not be unstamped:"), removal)
                .arg(failed.size())
                .arg(files(outcomes.size())) +
            failureLines(failed);
    if (!locked.isEmpty())
        text += QCoreApplication::translate("RunSummary", "\n%1 protected by a password:")
                    .arg(were(locked.size())) +
                limitedLines(locked);
    if (!warned.isEmpty())
        text += doneWord(QT_TRANSLATE_NOOP("RunSummary", "\n%1 stamped with warnings:"),
                         QT_TRANSLATE_NOOP("RunSummary", "\n%1 unstamped with warnings:"), removal)
                    .arg(were(warned.size())) +
                limitedLines(warned);
    if (!skipped.isEmpty())
        text +=
            QCoreApplication::translate("RunSummary", "\n%1 skipped:").arg(were(skipped.size())) +
            limitedLines(skipped);
    if (!notReached.isEmpty())
        text +=
            doneWord(QT_TRANSLATE_NOOP("RunSummary", "\n%1 not stamped, as the run was stopped:"),
                     QT_TRANSLATE_NOOP("RunSummary", "\n%1 not unstamped, as the run was stopped:"),
                     removal)
                .arg(were(notReached.size())) +
            limitedLines(notReached);
    if (!renamed.isEmpty())
        text += QCoreApplication::translate("RunSummary", "\n%1 saved under another name:")
                    .arg(were(renamed.size())) +
                limitedLines(renamed);
    if (!bates.isEmpty())
        text += QCoreApplication::translate("RunSummary", "\nBates numbers:") + limitedLines(bates);
    return text;
}

QString batesNumberText(const QString& prefix, qint64 number, int digits, const QString& suffix) {
    // The number is padded with zeros to `digits`, and a negative count pads nothing; a longer
    // number is not cut, so 41 with 4 digits and prefix "ABC" gives "ABC0041".
    return prefix + QStringLiteral("%1").arg(number, std::max(digits, 0), 10, QLatin1Char('0')) +
           suffix;
}

QString batesRangeText(const QString& prefix, qint64 first, qint64 last, int digits,
                       const QString& suffix) {
    const auto number = [&](qint64 n) { return batesNumberText(prefix, n, digits, suffix); };
    // An en dash joins first and last; when last is not above first, the first number is shown
    // alone.
    return last > first ? number(first) + QChar(0x2013) + number(last) : number(first);
}

QString batesPrefixOf(const QString& stampText) {
    const qsizetype at = stampText.indexOf(QLatin1String("%Bates"));
    if (at < 0)
        return QString();
    qsizetype start = at;
    // Walks back from %Bates to a blank, a '%' or the start of the text.
    while (start > 0 && !stampText.at(start - 1).isSpace() &&
           stampText.at(start - 1) != QLatin1Char('%'))
        --start;
    // A placeholder right before ("%Page%Bates") is not part of the prefix.
    if (start > 0 && stampText.at(start - 1) == QLatin1Char('%')) {
        // Stopping at '%' means the run taken is the end of another placeholder, so its letters
        // are left out: in "%Page-A%Bates" the run "Page-A" becomes "-A", and in "%Page%Bates" the
        // prefix is empty.
        const qsizetype next =
            stampText.indexOf(QRegularExpression(QStringLiteral("[^A-Za-z]")), start);
        start = next < 0 || next > at ? at : next;
    }
    return stampText.mid(start, at - start);
}

QString batesSuffixOf(const QString& stampText) {
    const QLatin1String code("%Bates");
    const qsizetype at = stampText.indexOf(code);
    if (at < 0)
        return QString();
    const qsizetype start = at + code.size();
    qsizetype end = start;
    // Runs to a blank, a '%' or the end of the text, so "%Bates%Page" gives an empty suffix.
    while (end < stampText.size() && !stampText.at(end).isSpace() &&
           stampText.at(end) != QLatin1Char('%'))
        ++end;
    return stampText.mid(start, end - start);
}
