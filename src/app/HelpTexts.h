#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The texts that describe the command line: --help, the manual page and the shell
// completions. All three are written from one list of the options, so they never disagree.

// One entry of the option list, as --help, the manual page and the shell completions show it.
struct OptionHelp {
    enum class Value { None, Text, File, Folder, Choice };
    QString synopsis;  // "--text TEXT", "--under, --over"
    QString help;      // may span lines ("\n")
    QStringList names; // the option names it describes: "--under", "--over"
    Value value = Value::None;
    QStringList choices; // Choice: the values offered
};

struct HelpSection {
    QString title; // "What to stamp"
    QList<OptionHelp> options;
};

// Every option of the command line, in the order --help lists them. The numeric and listed
// options come from the option table (OptionTable.h).
QList<HelpSection> optionHelp();

// What --help prints.
QString usageText();

// The exit codes of a batch and what each means, as --help and the manual page list them.
QList<QPair<int, QString>> exitCodes();

// The manual page velatrix.1 in roff, from the same list as --help.
QString manualPage(const QString& version);

// A completion script for `shell` (bash, zsh or fish), from the same list; empty for another.
QString completionScript(const QString& shell);

// The shells completionScript() writes for.
QStringList completionShells();
