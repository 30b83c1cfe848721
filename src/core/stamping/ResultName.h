#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The name a result gets, from a pattern of literal text and fields in braces. The pattern
// gives the name without its extension; the source's extension follows it, so the default
// pattern "{name}_Stamped" turns "a.b.pdf" into "a.b_Stamped.pdf" and "noext" into
// "noext_Stamped". The fields:
//   {name}         the source's file name without its extension
//   {ext}          the source's extension, without its dot (empty when it has none)
//   {date} {time}  the run's start, in the stamp's date and time form, with the characters a
//                  file name cannot hold (/ \ : * ? " < > | and control characters) as "-"
//   {n}            the file's position in the list, from 1
//   {bates-first} {bates-last}
//                  the first and last Bates number the file's stamp shows
//   {folder}       the name of the source's folder
// A pattern is refused before a run when it holds a path separator, "..", a control
// character or an unknown field, a brace without its partner, or gives no text at all.

inline constexpr const char* kDefaultResultNamePattern = "{name}_Stamped";

// Why `pattern` cannot name results, as the user is told it; empty when it can.
QString resultNamePatternProblem(const QString& pattern);

// True when `pattern` uses {bates-first} or {bates-last}.
bool patternUsesBates(const QString& pattern);

// What one file's fields stand for.
struct ResultNameFields {
    QString sourceFileName; // the source's file name, with its extension
    QString folder;         // the name of the source's folder
    int position = 1;
    QDateTime runStart;
    QLocale locale = QLocale::system();
    QString batesFirst, batesLast; // as stamped; empty until the numbers are known
};

// A result's name split for shortening: only `cuttable` (the first {name} of the pattern, or
// the whole name where the pattern has no {name}) is cut when the name is too long for the
// file system, so the pattern's own text, the other fields, a number and the extension stay.
struct ResultName {
    QString before;
    QString cuttable;
    QString after;
    QString extension; // the source's extension; empty: none

    QString stem() const { return before + cuttable + after; }
};

// The name of one file's result; the pattern must have passed resultNamePatternProblem.
ResultName expandResultName(const QString& pattern, const ResultNameFields& fields);

// Why `name` cannot be a result's name (it is empty or is "." or ".."); empty when it can.
QString resultNameProblem(const ResultName& name);

// `text` made safe as part of a file name: the characters no file system takes in a name, and
// control characters, become "-".
QString safeForFileName(const QString& text);
