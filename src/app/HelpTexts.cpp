/*
 * Builds every text the program prints about its own command line: the --help usage, a roff manual
 * page, and completion scripts for bash, zsh and fish. optionHelp() is the one list of sections
 * behind all of them, so an entry added there shows up in each output in the same order. Some
 * entries are read from the settings option table through tableEntry; the rest are written here by
 * hand. Each entry's value kind decides how a shell completes the word that follows the option.
 * Each output escapes text for its own target: roff for the manual page, shell quoting and zsh
 * descriptions for the completions.
 */
#include "app/HelpTexts.h"

#include "app/CommandLine.h"
#include "core/settings/OptionTable.h"
#include "core/stamping/StampChoices.h"

namespace {

using settings::Option;
using Value = OptionHelp::Value;

// Passes each item through bareName and keeps the order. The StampChoices lists become the words
// that --help shows and that the completions offer.
QStringList bareNames(const QStringList& list) {
    QStringList names;
    for (const QString& item : list)
        names.append(bareName(item));
    return names;
}

// The entry of a row of the option table.
OptionHelp tableEntry(Option option) {
    // Names start with the row's command-line name, then its negation, then its alias; empty ones
    // are left out. A Choice row gets lower-cased choices, a Switch row gets no value, and every
    // other form counts as free text. Table rows therefore never get File or Folder, so no shell
    // offers file names after them.
    const settings::OptionInfo& row = settings::optionInfo(option);
    OptionHelp entry{settings::synopsis(option),
                     settings::helpText(option),
                     {row.commandLineName},
                     Value::None,
                     {}};
    // This order is the order bash and fish list the names in, and zsh writes one spec for each
    // name.
    if (!row.negation.isEmpty())
        entry.names.append(row.negation);
    if (!row.alias.isEmpty())
        entry.names.append(row.alias);
    if (row.form == settings::ValueForm::Choice) {
        entry.value = Value::Choice;
        for (const QString& choice : row.choices)
            entry.choices.append(choice.toLower());
    } else if (row.form != settings::ValueForm::Switch) {
        entry.value = Value::Text;
    }
    return entry;
}

// The caller writes the synopsis (for example "--layout NAME"), and the choices are used exactly
// as given, without lower-casing.
OptionHelp choiceEntry(const QString& name, const QString& synopsis, const QString& help,
                       const QStringList& choices) {
    return {synopsis, help, {name}, Value::Choice, choices};
}

// Where --help's option texts begin.
constexpr qsizetype kHelpColumn = 36;

// An option and its text as --help shows them: the text from kHelpColumn on, below the option
// when the option reaches that far.
QString usageEntry(const QString& synopsis, const QString& help) {
    // Example with kHelpColumn 36: "--date [YYYY-MM-DD]" becomes 21 characters with its indent and
    // is padded to 36, so the help follows on the same line. A synopsis of 34 characters or more
    // reaches the column, which would leave no gap before the help, so the help starts on a new
    // line indented by 36 spaces.
    QString entry = QStringLiteral("  ") + synopsis;
    if (entry.size() >= kHelpColumn)
        entry += QLatin1Char('\n') + QString(kHelpColumn, QLatin1Char(' '));
    else
        entry = entry.leftJustified(kHelpColumn);
    // split always returns at least one element, even for an empty help, so first() has a line to
    // read. Each later line of the help is indented to the same column.
    const QStringList lines = help.split(QLatin1Char('\n'));
    entry += lines.first() + QLatin1Char('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        entry += QString(kHelpColumn, QLatin1Char(' ')) + lines[i] + QLatin1Char('\n');
    return entry;
}

// What every batch option shares, after the list in --help and in the manual page.
const char* const kNotes =
    "An option given more than once counts once, with its last value.\n"
    "Options not given come from the window's stored settings, which --stamp never changes\n"
    "(--no-settings: the defaults alone). Progress goes to the error channel, the summary to\n"
    "standard output. With SOURCE_DATE_EPOCH set, the same files and options give the same\n"
    "bytes.";

// Text for roff: backslashes escaped, hyphens as minus signs, no line taken for a request.
QString roff(const QString& text) {
    // Backslashes are escaped before hyphens; in the other order the backslashes added for hyphens
    // would be escaped again. Example: "a-b\c" becomes "a\-b\ec".
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    QStringList lines = escaped.split(QLatin1Char('\n'));
    // troff reads a line that starts with a dot or an apostrophe as a request. The zero-width \&
    // in front makes such a line print as text.
    for (QString& line : lines) {
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    }
    return lines.join(QLatin1Char('\n'));
}

// Help text on one line, for a completion's description.
QString oneLine(const QString& help) {
    // simplified also collapses runs of spaces and trims the ends, so indented continuation lines
    // join with a single space.
    return QString(help).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// `text` inside single quotes of a shell.
QString shellQuoted(const QString& text) {
    // Inside single quotes nothing can be escaped, so each quote becomes '\'': close the quote,
    // add an escaped quote, reopen. Example: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

// Flattens the sections in their order. optionHelp() builds its list again on every call.
QList<OptionHelp> allEntries() {
    QList<OptionHelp> entries;
    for (const HelpSection& section : optionHelp())
        entries += section.options;
    return entries;
}

// The bash function looks at the previous word. After an option that takes a value it completes
// that value, or offers nothing for free text. Otherwise it offers option names for a word
// starting with a dash, and PDF files or folders for any other word.
QString bashCompletion() {
    QString valueCases;
    QStringList options;
    for (const OptionHelp& entry : allEntries()) {
        options += entry.names;
        // All names of an entry form one case pattern, e.g.
        // "--image-scale|--image-width|--image-height)". Switches get no case, so the word after
        // them falls through to the general completion.
        const QString names = entry.names.join(QLatin1Char('|'));
        switch (entry.value) {
        case Value::None:
            break;
        case Value::Text:
            // Returns without setting COMPREPLY, so nothing is offered for a free value.
            valueCases += QStringLiteral("        %1) return ;;\n").arg(names);
            break;
        case Value::File:
            valueCases +=
                QStringLiteral("        %1) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n")
                    .arg(names);
            break;
        case Value::Folder:
            valueCases +=
                QStringLiteral("        %1) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n")
                    .arg(names);
            break;
        case Value::Choice:
            // The choices are joined with spaces and quoted as one word for compgen -W.
            valueCases += QStringLiteral("        %1) COMPREPLY=($(compgen -W %2 -- \"$cur\")); "
                                         "return ;;\n")
                              .arg(names, shellQuoted(entry.choices.join(QLatin1Char(' '))));
            break;
        }
    }
    // .arg applies only to the second literal, not to the concatenation. The case lines built
    // above are never scanned for % markers; only the option list fills %1.
    return QStringLiteral("# bash completion for velatrix -*- shell-script -*-\n"
                          "_velatrix() {\n"
                          "    local cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
                          "    local prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                          "    case \"$prev\" in\n") +
           valueCases +
           QStringLiteral("    esac\n"
                          "    if [[ \"$cur\" == -* ]]; then\n"
                          "        COMPREPLY=($(compgen -W %1 -- \"$cur\"))\n"
                          "    else\n"
                          "        COMPREPLY=($(compgen -f -X '!*.[pP][dD][fF]' -- \"$cur\") "
                          "$(compgen -d -- \"$cur\"))\n"
                          "    fi\n"
                          "}\n"
                          "complete -o filenames -F _velatrix velatrix\n")
               .arg(shellQuoted(options.join(QLatin1Char(' '))));
}

// Text inside a zsh _arguments description: brackets and colons would end it.
QString zshDescription(const QString& help) {
    // A zsh _arguments spec reads "name[description]action". A ']' would end the description early
    // and a ':' would start the action, so brackets become parentheses and colons become spaces.
    // Backslashes become slashes.
    QString text = oneLine(help);
    text.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    text.replace(QLatin1Char(':'), QLatin1Char(' '));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text;
}

// Each name gets its own spec with a leading '*', which lets zsh accept the option more than once.
// The help states that a repeated option counts once, with its last value.
QString zshCompletion() {
    QString specs;
    for (const OptionHelp& entry : allEntries()) {
        QString action;
        switch (entry.value) {
        case Value::None:
            break;
        case Value::Text:
            // A message with a blank action: zsh shows "value" and completes nothing.
            action = QStringLiteral(":value: ");
            break;
        case Value::File:
            action = QStringLiteral(":file:_files");
            break;
        case Value::Folder:
            action = QStringLiteral(":folder:_directories");
            break;
        case Value::Choice:
            // A parenthesised word list, e.g. ":value:(created modified accessed)".
            action = QStringLiteral(":value:(") + entry.choices.join(QLatin1Char(' ')) +
                     QLatin1Char(')');
            break;
        }
        // Each spec line ends in a backslash continuation, so the whole _arguments call stays one
        // command; the last line has no backslash and closes it.
        for (const QString& name : entry.names) {
            specs += QStringLiteral("    ") +
                     shellQuoted(QStringLiteral("*") + name + QLatin1Char('[') +
                                 zshDescription(entry.help) + QLatin1Char(']') + action) +
                     QStringLiteral(" \\\n");
        }
    }
    // -S makes "--" end the options. The closing spec completes any other word with files matching
    // *.pdf or *.PDF only, unlike the bash pattern, which takes any letter case.
    return QStringLiteral("#compdef velatrix\n"
                          "_arguments -S \\\n") +
           specs + QStringLiteral("    '*:PDF file or folder:_files -g \"*.(pdf|PDF)\"'\n");
}

// Writes one complete line for each option name. For fish, -x means the option takes a value and
// offers no files, -r -F means it takes a value and offers files, and -a gives the candidates.
QString fishCompletion() {
    QString lines = QStringLiteral("# fish completion for velatrix\n");
    for (const OptionHelp& entry : allEntries()) {
        for (const QString& name : entry.names) {
            // mid(2) drops the leading two dashes, because -l takes the long name without them.
            // This relies on every name starting with "--", which holds for each name written in
            // this file.
            QString line = QStringLiteral("complete -c velatrix -l ") + name.mid(2) +
                           QStringLiteral(" -d ") + shellQuoted(oneLine(entry.help));
            switch (entry.value) {
            case Value::None:
                break;
            case Value::Text:
                line += QStringLiteral(" -x");
                break;
            case Value::File:
                line += QStringLiteral(" -r -F");
                break;
            case Value::Folder:
                line += QStringLiteral(" -x -a '(__fish_complete_directories)'");
                break;
            case Value::Choice:
                line +=
                    QStringLiteral(" -x -a ") + shellQuoted(entry.choices.join(QLatin1Char(' ')));
                break;
            }
            lines += line + QLatin1Char('\n');
        }
    }
    return lines;
}

} // namespace

// Sections and entries appear in this order in --help, in the manual page and in the completions.
// Table rows go in through the table lambda in the order they are listed.
QList<HelpSection> optionHelp() {
    // Makes an entry with a single name, no choices and no value unless one is given.
    const auto text = [](const QString& synopsis, const QString& help, const QString& name,
                         Value value = Value::None) {
        return OptionHelp{synopsis, help, {name}, value, {}};
    };
    const auto table = [](std::initializer_list<Option> options) {
        QList<OptionHelp> entries;
        for (Option option : options)
            entries.append(tableEntry(option));
        return entries;
    };
    QList<HelpSection> sections;
    sections.append(
        {QStringLiteral("Modes"),
         {text(QStringLiteral("--stamp"),
               QStringLiteral("stamp the files without a window or display"),
               QStringLiteral("--stamp")),
          text(QStringLiteral("--unstamp"),
               QStringLiteral("take this program's stamps off the files, without a window;\n"
                              "each result is NAME_Unstamped.pdf, the file as it was before\n"
                              "it was stamped (a file without a stamp is skipped)"),
               QStringLiteral("--unstamp")),
          text(QStringLiteral("--help"), QStringLiteral("print this help"),
               QStringLiteral("--help")),
          text(QStringLiteral("--version"), QStringLiteral("print the program's version"),
               QStringLiteral("--version")),
          text(QStringLiteral("--manual-page"), QStringLiteral("print the manual page (roff)"),
               QStringLiteral("--manual-page")),
          choiceEntry(QStringLiteral("--completion"),
                      QStringLiteral("--completion ") + completionShells().join(QLatin1Char('|')),
                      QStringLiteral("print a completion script for the shell"),
                      completionShells())}});

    // --date and --time take an optional value, but they are entered with no value kind. The
    // completions therefore treat them as switches, and the next word completes as a path or an
    // option.
    HelpSection what{
        QStringLiteral("What to stamp (one of them; without, the stored choice of the window)"),
        {text(QStringLiteral("--date [YYYY-MM-DD]"),
              QStringLiteral("a date (today when none is given)"), QStringLiteral("--date")),
         text(QStringLiteral("--time [HH:MM[:SS]]"),
              QStringLiteral("a time (now when none is given)"), QStringLiteral("--time")),
         text(QStringLiteral("--date-time"),
              QStringLiteral("today's date and the time now (--date D --time T: a\n"
                             "given date and time)"),
              QStringLiteral("--date-time")),
         text(QStringLiteral("--text TEXT"),
              QStringLiteral("your own text; %Page, %EndPage and %Bates are replaced"),
              QStringLiteral("--text"), Value::Text),
         choiceEntry(
             QStringLiteral("--file-date"), QStringLiteral("--file-date created|modified|accessed"),
             QStringLiteral("each file's own date"),
             {QStringLiteral("created"), QStringLiteral("modified"), QStringLiteral("accessed")}),
         choiceEntry(QStringLiteral("--layout"), QStringLiteral("--layout NAME"),
                     QStringLiteral("for --file-date: ") +
                         bareNames(StampChoices::fileDateLayouts()).join(QStringLiteral(", ")),
                     bareNames(StampChoices::fileDateLayouts())),
         text(QStringLiteral("--image FILE"),
              QStringLiteral("a picture in place of the text: PNG, JPEG, SVG or the first\n"
                             "page of a PDF file"),
              QStringLiteral("--image"), Value::File),
         OptionHelp{QStringLiteral("--image-scale F, --image-width W[pt|mm], "
                                   "--image-height H[pt|mm]"),
                    QStringLiteral("the picture at F times its own size (0.001 to 1000), or W\n"
                                   "wide or H high (0.01 to 100000 points), in proportion"),
                    {QStringLiteral("--image-scale"), QStringLiteral("--image-width"),
                     QStringLiteral("--image-height")},
                    Value::Text,
                    {}},
         text(QStringLiteral("--stamps FILE"),
              QStringLiteral("the stamps of a stamp file too, one a line, each drawn\n"
                             "after this stamp in the same pass"),
              QStringLiteral("--stamps"), Value::File)}};
    // The entry for --image-scale, --image-width and --image-height covers three names: it is one
    // line in --help but three completion names.
    sections.append(what);

    HelpSection how{QStringLiteral("How"), {}};
    // The positions are joined with ", ", and a line break is put after "bottomleft, " so the list
    // wraps in --help. If that exact text is absent the list stays on one line. oneLine turns the
    // break back into a space for the manual page and completions.
    how.options.append(
        choiceEntry(QStringLiteral("--position"), QStringLiteral("--position NAME"),
                    bareNames(StampChoices::positions())
                        .join(QStringLiteral(", "))
                        .replace(QStringLiteral("bottomleft, "), QStringLiteral("bottomleft,\n")),
                    bareNames(StampChoices::positions())));
    how.options.append(choiceEntry(QStringLiteral("--font"), QStringLiteral("--font NAME"),
                                   QStringLiteral("a standard PDF font, e.g. helvetica, "
                                                  "times-roman, courier"),
                                   bareNames(StampChoices::fonts())));
    // The font size row comes from the table and sits between two entries written here, so --help
    // lists font, size, colour in that order.
    how.options += table({Option::FontSize});
    how.options.append(text(QStringLiteral("--color RRGGBB"), QStringLiteral("e.g. FF0000 for red"),
                            QStringLiteral("--color"), Value::Text));
    how.options += table(
        {Option::Pages, Option::Opacity, Option::Angle, Option::EdgeDistance, Option::Underneath});
    // The synopsis joins a name written here with the table's synopses. The names come from the
    // table's command-line names, so they follow any change to the table.
    how.options.append({QStringLiteral("--bates-prefix TEXT, ") +
                            settings::synopsis(Option::BatesStart) + QStringLiteral(", ") +
                            settings::synopsis(Option::BatesDigits),
                        QStringLiteral("Bates numbers, running on across the files in order"),
                        {QStringLiteral("--bates-prefix"),
                         settings::optionInfo(Option::BatesStart).commandLineName,
                         settings::optionInfo(Option::BatesDigits).commandLineName},
                        Value::Text,
                        {}});
    sections.append(how);

    HelpSection where{QStringLiteral("Where"),
                      {text(QStringLiteral("--output-folder DIR"),
                            QStringLiteral("the results go into this folder"),
                            QStringLiteral("--output-folder"), Value::Folder),
                       text(QStringLiteral("--beside-source"),
                            QStringLiteral("each result goes beside its source"),
                            QStringLiteral("--beside-source"))}};
    where.options += table({Option::KeepFolderStructure, Option::ExistingResult,
                            Option::KeepModifiedTime, Option::ParallelJobs, Option::ResultName});
    sections.append(where);

    sections.append({QStringLiteral("Files"),
                     {text(QStringLiteral("--files-from FILE"),
                           QStringLiteral("also the paths listed in FILE, one a line, in that\n"
                                          "order (- reads standard input)"),
                           QStringLiteral("--files-from"), Value::File),
                      text(QStringLiteral("--null"),
                           QStringLiteral("the list's paths end with NUL, as find -print0 writes"),
                           QStringLiteral("--null")),
                      text(QStringLiteral("--password-file FILE"),
                           QStringLiteral("the password of protected files: FILE's one line for\n"
                                          "every file, or a line FILE:PASSWORD for each file"),
                           QStringLiteral("--password-file"), Value::File)}});
    sections.append({QStringLiteral("Presets"),
                     {text(QStringLiteral("--preset NAME"),
                           QStringLiteral("start from the preset saved in the window under NAME;\n"
                                          "the options given override it"),
                           QStringLiteral("--preset"), Value::Text),
                      text(QStringLiteral("--preset-file FILE"),
                           QStringLiteral("start from a preset file the window exported (over\n"
                                          "--preset when both are given)"),
                           QStringLiteral("--preset-file"), Value::File)}});
    // Nothing here ties --watch to --output-folder; the requirement appears only in the help text.
    sections.append(
        {QStringLiteral("Watched folder"),
         {text(QStringLiteral("--watch DIR"),
               QStringLiteral("instead of --stamp: stamp every PDF file that appears in\n"
                              "DIR (and those already there), once each, until stopped;\n"
                              "needs --output-folder"),
               QStringLiteral("--watch"), Value::Folder),
          text(QStringLiteral("--done-folder DIR"),
               QStringLiteral("move each source there once its result is written"),
               QStringLiteral("--done-folder"), Value::Folder),
          text(QStringLiteral("--settle SECONDS"),
               QStringLiteral("a new file counts as complete when its size and time\n"
                              "stay the same this long (default 2)"),
               QStringLiteral("--settle"), Value::Text)}});
    sections.append(
        {QStringLiteral("Run and report"),
         {text(QStringLiteral("--no-settings"),
               QStringLiteral("ignore the stored settings: the defaults alone"),
               QStringLiteral("--no-settings")),
          text(QStringLiteral("--dry-run"),
               QStringLiteral("print what would be done with each file; write nothing"),
               QStringLiteral("--dry-run")),
          text(QStringLiteral("--json"),
               QStringLiteral("one JSON object a line on standard output for each\n"
                              "event (see the README)"),
               QStringLiteral("--json")),
          text(QStringLiteral("--quiet"), QStringLiteral("print problems only"),
               QStringLiteral("--quiet")),
          text(QStringLiteral("--verbose"), QStringLiteral("also print the tool's own lines"),
               QStringLiteral("--verbose")),
          text(QStringLiteral("--strict"), QStringLiteral("exit code 3 when a file has warnings"),
               QStringLiteral("--strict"))}});
    return sections;
}

// Shared by usageText and manualPage. These are the codes runHeadlessBatch returns, except that a
// watched run also ends with 0 after a signal.
QList<QPair<int, QString>> exitCodes() {
    return {{0, QStringLiteral("every file stamped (or skipped as asked)")},
            {1, QStringLiteral("a file failed")},
            {2, QStringLiteral("bad command line")},
            {3, QStringLiteral("with --strict: a file stamped with warnings, none failed")},
            {130, QStringLiteral("stopped by Ctrl+C")},
            {143, QStringLiteral("stopped by SIGTERM")}};
}

// The hand-written lines of the raw string are aligned to column 36 by hand, matching kHelpColumn,
// so they line up with the generated entries below them.
QString usageText() {
    QString usage = QStringLiteral(R"(Usage:
  velatrix                          open the window
  velatrix PATH...                  open the window with these files in the list (a folder
                                    adds every file of its tree, as a drop does)
  velatrix --stamp [OPTIONS] [--] PATH...
                                    stamp without a window or display; a folder stands for
                                    every PDF file of its tree
  velatrix --unstamp [OPTIONS] [--] PATH...
                                    take this program's stamps off, without a window
  velatrix --watch DIR --output-folder OUT [OPTIONS]
                                    stamp every PDF file that appears in DIR
  velatrix --help | --version
)");
    for (const HelpSection& section : optionHelp()) {
        usage += QLatin1Char('\n') + section.title + QStringLiteral(":\n");
        for (const OptionHelp& entry : section.options)
            usage += usageEntry(entry.synopsis, entry.help);
    }
    usage += QLatin1Char('\n') + QString::fromLatin1(kNotes) + QStringLiteral("\n\nExit codes:\n");
    for (const auto& [code, meaning] : exitCodes())
        usage += QStringLiteral("  %1  %2\n").arg(code, 3).arg(meaning);
    return usage;
}

// The fixed roff in the literal is already escaped by hand. Only the version and the generated
// texts go through roff(), and the date field is left empty.
QString manualPage(const QString& version) {
    QString page = QStringLiteral(".TH VELATRIX 1 \"\" \"Velatrix %1\" \"User Commands\"\n"
                                  ".SH NAME\n"
                                  "velatrix \\- stamp a date, time or text onto many PDF files\n"
                                  ".SH SYNOPSIS\n"
                                  ".B velatrix\n"
                                  "[\\fIPATH\\fR...]\n"
                                  ".br\n"
                                  ".B velatrix \\-\\-stamp\n"
                                  "[\\fIOPTIONS\\fR] [\\-\\-] \\fIPATH\\fR...\n"
                                  ".br\n"
                                  ".B velatrix \\-\\-watch\n"
                                  "\\fIDIR\\fR \\-\\-output\\-folder \\fIOUT\\fR "
                                  "[\\fIOPTIONS\\fR]\n"
                                  ".SH DESCRIPTION\n"
                                  "Without \\fB\\-\\-stamp\\fR, velatrix opens its window with "
                                  "the given files in its list. With \\fB\\-\\-stamp\\fR it "
                                  "stamps every given PDF file, and every PDF file in the tree "
                                  "of a given folder, without a window or display. With "
                                  "\\fB\\-\\-watch\\fR it stamps every PDF file that "
                                  "appears in a folder, until it is stopped.\n"
                                  ".SH OPTIONS\n")
                       .arg(roff(version));
    // Each section becomes a .SS heading. Each option becomes a .TP paragraph with a bold
    // synopsis, and its help is flattened to one line, since the manual page does its own
    // wrapping.
    for (const HelpSection& section : optionHelp()) {
        page += QStringLiteral(".SS \"") + roff(section.title) + QStringLiteral("\"\n");
        for (const OptionHelp& entry : section.options) {
            page += QStringLiteral(".TP\n.B ") + roff(entry.synopsis) + QLatin1Char('\n') +
                    roff(oneLine(entry.help)) + QLatin1Char('\n');
        }
    }
    // kNotes goes through roff, so its "--stamp" and "--no-settings" print as \-\- sequences.
    page += QStringLiteral(".SH NOTES\n") + roff(QString::fromLatin1(kNotes)) +
            QStringLiteral("\n.SH EXIT STATUS\n");
    for (const auto& [code, meaning] : exitCodes())
        page += QStringLiteral(".TP\n.B %1\n%2\n").arg(code).arg(roff(meaning));
    page += QStringLiteral(
        ".SH ENVIRONMENT\n"
        ".TP\n.B SOURCE_DATE_EPOCH\n"
        "When set, each result's document ID is derived from its source and its stamp, so the "
        "same files and options give byte\\-identical results.\n"
        ".SH EXAMPLES\n"
        ".nf\n"
        "find . \\-name '*.pdf' \\-print0 |\n"
        "  velatrix \\-\\-stamp \\-\\-text Draft \\-\\-files\\-from \\- \\-\\-null "
        "\\-\\-json |\n"
        "  jq \\-r 'select(.event == \"file\") | .output'\n"
        ".fi\n");
    return page;
}

// This list also gives --completion its synopsis and choices. A shell added here needs a matching
// branch in completionScript, or the script it gets is empty.
QStringList completionShells() {
    return {QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("fish")};
}

// The shell name is compared exactly, so case matters. An unknown name returns an empty string,
// and the caller decides what to do with it.
QString completionScript(const QString& shell) {
    if (shell == QLatin1String("bash"))
        return bashCompletion();
    if (shell == QLatin1String("zsh"))
        return zshCompletion();
    if (shell == QLatin1String("fish"))
        return fishCompletion();
    return QString();
}
