/*
 * Turns a list of arguments into a CommandLine: a mode, an error text, paths, run options and an
 * ordered list of deferred changes to a StampSettings, which CommandLine::applied later runs in
 * turn. The Parser reads the arguments once, each "--name" taking its value after "=" or from the
 * next argument, and passes it through option, watchOption, stampOption, howOrWhere, batchOption
 * and tableOption, which check every value before they record a change. The first error sets the
 * mode to Bad and ends the loop. Once every argument is read, parse picks the mode by precedence,
 * and finishStampChoices derives the stamp kind, dates and custom text; parseStampOptions runs the
 * same Parser limited to stamp settings, for preset file lines.
 */
#include "app/CommandLine.h"

#include "app/HelpTexts.h"

#include "core/settings/OptionTable.h"
#include "core/stamping/MoreOptions.h"
#include "core/stamping/ResultName.h"
#include "core/stamping/StampChoices.h"
#include "core/stamping/StampText.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <optional>

// The file dates --file-date accepts; the index of the chosen name in this list becomes
// fileDateSource, so the order matters: created 0, modified 1, accessed 2.
QStringList fileDateNames() {
    return {QStringLiteral("created"), QStringLiteral("modified"), QStringLiteral("accessed")};
}

// Strips every whitespace character and hyphen and lowercases what is left, so "Top Left",
// "top-left" and "TOPLEFT" all come out as "topleft"; choice names are compared in this form.
QString bareName(QString name) {
    name.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    return name.toLower();
}

namespace {

// The index of `name` in `list`, compared bare; -1 when none.
int indexIn(const QStringList& list, const QString& name) {
    // The first match wins, so when two entries are equal once bared, the later one can never be
    // chosen.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (bareName(list[i]) == bareName(name))
            return static_cast<int>(i);
    }
    return -1;
}

// The accepted names in their bare form, joined by ", ", for the "expected one of" error text.
QString bareNames(const QStringList& list) {
    QStringList names;
    for (const QString& item : list)
        names.append(bareName(item));
    return names.join(QStringLiteral(", "));
}

// Accepts six hex digits with at most one leading "#"; any other length, any other character or a
// second "#" gives nothing.
std::optional<qint32> colorFrom(QString text) {
    if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    const int red = text.mid(0, 2).toInt(nullptr, 16);
    const int green = text.mid(2, 2).toInt(nullptr, 16);
    const int blue = text.mid(4, 2).toInt(nullptr, 16);
    // Packs red into the low byte, green into the next and blue into bits 16 to 23: "FF0000" gives
    // 255, and "0000FF" gives 0xFF0000, which is 16711680.
    return red | (green << 8) | (blue << 16);
}

// An argument after --date or --time is its value when it is written like one (digits and the
// separators of dates and times) and is no existing path; a malformed date is then refused,
// never taken for a file.
bool looksLikeValue(const QString& text) {
    // The first character must be a digit, so "12:30" can be a value, while a word such as
    // "report" never is and stays a path.
    static const QRegularExpression form(QStringLiteral("^[0-9][0-9./:-]*$"));
    return form.match(text).hasMatch() && !QFileInfo::exists(text);
}

// A date in the ISO form YYYY-MM-DD; nothing for any other form or a day that does not exist.
std::optional<QDate> isoDate(const QString& text) {
    // The form check comes first, so only exactly four, two and two digits reach QDate; the
    // validity check then refuses a month 13 or a day past the month's end.
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A time in the ISO form HH:MM or HH:MM:SS (24 hours); false for any other form.
bool isIsoTime(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{2}:[0-9]{2}(:[0-9]{2})?$"));
    if (!form.match(text).hasMatch())
        return false;
    // Five characters means HH:mm, otherwise the form check leaves only HH:mm:ss; QTime refuses
    // hours past 23 and minutes or seconds past 59, so "24:00" and "12:60" are refused.
    return QTime::fromString(text, text.size() == 5 ? QStringLiteral("HH:mm")
                                                    : QStringLiteral("HH:mm:ss"))
        .isValid();
}

// The current local time to the second; the value --time takes when none is given, and the default
// time of every stamp.
QString nowText() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

// True when `text` is a value the option takes.
bool isUsableValue(settings::Option option, const QString& text) {
    // The table's value form picks the check; each check's parser returns nothing for a text the
    // option cannot use.
    switch (settings::optionInfo(option).form) {
    case settings::ValueForm::WholeNumber:
    case settings::ValueForm::Number:
        return settings::numberFrom(option, text).has_value();
    case settings::ValueForm::PageList:
        return normalizedPages(text).has_value();
    case settings::ValueForm::Choice:
        return settings::choiceFrom(option, text).has_value();
    case settings::ValueForm::NamePattern:
        return resultNamePatternProblem(text).isEmpty();
    case settings::ValueForm::Switch:
        break;
    }
    // A switch takes no value, so only an empty text is usable for one.
    return text.isEmpty();
}

// Puts a usable `value` of the option into the settings; a switch is turned on or off.
void applyOption(settings::Option option, StampSettings& s, const QString& value, bool on) {
    using settings::Option;
    // Callers pass only values that isUsableValue has accepted, so the fallback of 0 is reached
    // only when the text is not a number the option takes.
    const auto number = [&] { return settings::numberFrom(option, value).value_or(0); };
    switch (option) {
    case Option::FontSize:
        s.fontSize = value.trimmed(); // as typed, as the window's size box keeps it
        break;
    case Option::Pages:
        // A page list that does not normalize leaves the pages already in the settings.
        s.pages = normalizedPages(value).value_or(s.pages);
        break;
    case Option::Opacity:
        // Rounds to the nearest whole percent, halves away from zero: 49.5 becomes 50.
        s.opacityPercent = static_cast<int>(std::lround(number()));
        break;
    case Option::Angle:
        s.angle = number();
        break;
    case Option::EdgeDistance:
        s.edgeDistance = number();
        break;
    case Option::Underneath:
        s.underneath = on;
        break;
    case Option::BatesStart:
        // The cast drops any fraction toward zero, as it does for the digit count and the job
        // count.
        s.batesStart = static_cast<int>(number());
        break;
    case Option::BatesDigits:
        s.batesDigits = static_cast<int>(number());
        break;
    case Option::ExistingResult:
        // A text that names no known choice keeps the existing choice.
        s.existingResult = existingResultFrom(value).value_or(s.existingResult);
        break;
    case Option::KeepFolderStructure:
        s.keepFolderStructure = on;
        break;
    case Option::KeepModifiedTime:
        s.keepModifiedTime = on;
        break;
    case Option::ParallelJobs:
        s.jobs = static_cast<int>(number());
        break;
    case Option::ResultName:
        s.resultNamePattern = value;
        break;
    }
}

// The value of --image-scale (a factor from 0.001 to 1000), or of --image-width or
// --image-height (0.01 to 100000 points, or millimetres with "mm"); nothing for another text.
std::optional<double> imageSizeFrom(const QString& option, const QString& given) {
    QString text = given.trimmed();
    // Every option here but --image-scale is a length, so only lengths may carry a "mm" or "pt"
    // suffix.
    const bool length = option != QLatin1String("--image-scale");
    double unit = 1;
    if (length && text.endsWith(QLatin1String("mm"))) {
        // Points per millimetre, 72 to the inch over 25.4 mm: "50mm" becomes 50 × 2.8346, about
        // 141.7 points.
        unit = 72.0 / 25.4;
        text.chop(2);
    } else if (length && text.endsWith(QLatin1String("pt"))) {
        // "pt" is points already, so it is dropped and the unit stays 1.
        text.chop(2);
    }
    // A comma counts as the decimal point, so "1,5" reads as 1.5.
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    // Accepts "3", "3.", "3.25" and ".5"; signs, exponents, spaces inside and a second separator
    // are refused before any conversion.
    static const QRegularExpression plain(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    // The C locale reads the dot as the decimal point whatever the user's locale is.
    const double value = QLocale::c().toDouble(text) * unit;
    // Width and height share the Width range check; the scale has its own range.
    if (!isUsableImageSize(length ? ImageSizing::Width : ImageSizing::Scale, value))
        return std::nullopt;
    return value;
}

// The stamp kinds; "--date" with "--time" is one stamp, a date and a time.
const QStringList kStampKinds = {QStringLiteral("--date"), QStringLiteral("--time"),
                                 QStringLiteral("--date-time"), QStringLiteral("--text"),
                                 QStringLiteral("--file-date")};

// Every option name the command line knows.
QStringList knownOptionNames() {
    // Gathers every name of every entry of every help section, so an option that has a help entry
    // counts as known; it is rebuilt on each call.
    QStringList names;
    for (const HelpSection& section : optionHelp()) {
        for (const OptionHelp& entry : section.options)
            names += entry.names;
    }
    return names;
}

// The long option a single-dash word was probably meant as ("-h": "--help"); empty for none.
QString meantOption(const QString& word) {
    static const QList<QPair<QString, QString>> shortForms = {
        {QStringLiteral("-h"), QStringLiteral("--help")},
        {QStringLiteral("-?"), QStringLiteral("--help")},
        {QStringLiteral("-v"), QStringLiteral("--version")},
        {QStringLiteral("-V"), QStringLiteral("--version")},
        {QStringLiteral("-q"), QStringLiteral("--quiet")},
        {QStringLiteral("-n"), QStringLiteral("--dry-run")},
        {QStringLiteral("-o"), QStringLiteral("--output-folder")},
        {QStringLiteral("-j"), QStringLiteral("--jobs")},
        {QStringLiteral("-0"), QStringLiteral("--null")},
    };
    // Only the whole word is matched here, so "-h" is caught but "-h=x" is not.
    for (const auto& [shortForm, longForm] : shortForms) {
        if (word == shortForm)
            return longForm;
    }
    // Any other word gets one more dash before its "=": "-quiet" and "-quiet=1" both give
    // "--quiet", which is offered only when it is a known option name.
    const QString name = QLatin1Char('-') + word.section(QLatin1Char('='), 0, 0);
    return knownOptionNames().contains(name) ? name : QString();
}

// Reads the arguments one by one; every option's value is checked here, so a run never starts
// with a value it cannot use. An option given again replaces what it gave before.
class Parser {
public:
    // Keeps the arguments; m_at is the index of the next argument to read and only moves forward.
    explicit Parser(const QStringList& arguments) : m_args(arguments) {}

    // Only the options that change a stamp setting: what a preset file's lines may hold.
    CommandLine parseStampOptionsOnly() {
        // Marks a preset file's options, so finishStampChoices keeps the picture and the stamp
        // list the settings hold.
        m_presetOptions = true;
        static const QStringList notStampChoices = {
            QStringLiteral("--help"),        QStringLiteral("--version"),
            QStringLiteral("--manual-page"), QStringLiteral("--completion"),
            QStringLiteral("--stamp"),       QStringLiteral("--watch"),
            QStringLiteral("--done-folder"), QStringLiteral("--settle"),
            QStringLiteral("--files-from"),  QStringLiteral("--null"),
            QStringLiteral("--no-settings"), QStringLiteral("--json"),
            QStringLiteral("--quiet"),       QStringLiteral("--verbose"),
            QStringLiteral("--dry-run"),     QStringLiteral("--strict"),
            QStringLiteral("--preset"),      QStringLiteral("--preset-file")};
        // Stops at the first error, so m_line.error is the message of the first refused argument.
        while (m_at < m_args.size() && m_line.mode != CommandLine::Mode::Bad) {
            const QString argument = m_args[m_at++];
            // The name before "=", so "--json=1" is still refused as no stamp choice.
            const QString name = argument.section(QLatin1Char('='), 0, 0);
            // A preset line holds options only: a path or a bare "--" is an error here, while
            // parse takes them as a path and the end of options.
            if (!argument.startsWith(QLatin1String("--")) || argument == QLatin1String("--"))
                bad(QStringLiteral("\"%1\" is no option: only options go here").arg(argument));
            else if (notStampChoices.contains(name))
                bad(QStringLiteral("%1 is no stamp choice and cannot go here").arg(name));
            else
                option(argument);
        }
        // A preset needs no paths, so the path checks of finishStamp are skipped.
        if (m_line.mode != CommandLine::Mode::Bad)
            finishStampChoices(CommandLine::Mode::Stamp);
        return m_line;
    }

    CommandLine parse() {
        while (m_at < m_args.size() && m_line.mode != CommandLine::Mode::Bad) {
            const QString argument = m_args[m_at++];
            // After "--" every argument is a path, even one that begins with dashes.
            if (m_optionsEnded)
                m_line.paths.append(argument);
            else if (argument == QLatin1String("--"))
                m_optionsEnded = true;
            else if (argument.startsWith(QLatin1String("--")))
                option(argument);
            else if (isSingleDashWord(argument))
                singleDashWord(argument);
            else
                m_line.paths.append(argument);
        }
        // A Bad result returns at once, with the first error kept.
        if (m_line.mode == CommandLine::Mode::Bad)
            return m_line;
        // The informational modes come first in this order: "--version --help" gives Help, and
        // none of the stamp checks below run for them.
        if (m_help)
            m_line.mode = CommandLine::Mode::Help;
        else if (m_version)
            m_line.mode = CommandLine::Mode::Version;
        else if (m_manualPage)
            m_line.mode = CommandLine::Mode::ManualPage;
        else if (!m_line.shell.isEmpty())
            m_line.mode = CommandLine::Mode::Completion;
        else if ((m_stamp || m_unstamp) && m_watch)
            bad(QStringLiteral("%1 and --watch cannot go together")
                    .arg(m_stamp ? QStringLiteral("--stamp") : QStringLiteral("--unstamp")));
        else if (m_stamp || m_unstamp)
            finishStamp();
        else if (m_watch)
            finishWatch();
        else if (m_stampOptionSeen)
            bad(QStringLiteral("%1 goes with --stamp or --watch").arg(m_stampOptionSeen.value()));
        else if (m_watchOptionSeen)
            bad(QStringLiteral("%1 goes with --watch").arg(m_watchOptionSeen.value()));
        return m_line;
    }

private:
    // Replaces any earlier message; option checks the mode before it calls this, so an error
    // already set is kept.
    void bad(const QString& error) {
        m_line.mode = CommandLine::Mode::Bad;
        m_line.error = error;
    }

    // "-x" that names no existing file: a short option, which this program has none of.
    static bool isSingleDashWord(const QString& argument) {
        // Longer than one character, so a lone "-" is never taken for an option.
        return argument.size() > 1 && argument.startsWith(QLatin1Char('-')) &&
               !QFileInfo::exists(argument);
    }

    // Either way the parse fails; a known short form or a single-dash spelling of a long option
    // only makes the message more helpful.
    void singleDashWord(const QString& word) {
        const QString meant = meantOption(word);
        if (!meant.isEmpty())
            bad(QStringLiteral("unknown option %1: did you mean %2?").arg(word, meant));
        else
            bad(QStringLiteral("unknown option %1: options begin with -- (a file whose name "
                               "begins with - goes after --)")
                    .arg(word));
    }

    // The value of `option`: the next argument, or the text after "=".
    std::optional<QString> value(const QString& option) {
        // An inline value is handed over once and cleared, so option can tell afterwards whether
        // the option read it.
        if (m_inlineValue) {
            const QString v = *m_inlineValue;
            m_inlineValue.reset();
            return v;
        }
        // Running out of arguments is an error; callers return true on nothing, since the option
        // was known and the error is set.
        if (m_at >= m_args.size()) {
            bad(QStringLiteral("%1 needs a value").arg(option));
            return std::nullopt;
        }
        // The next argument is taken whatever it is: in "--text --date" the text is "--date".
        return m_args[m_at++];
    }

    // An optional value: the text after "=", or the next argument when `fits` it.
    std::optional<QString> optionalValue(const std::function<bool(const QString&)>& fits) {
        // Never fails: without "=", the next argument is taken only when `fits` accepts it, and
        // otherwise stays for the main loop.
        if (m_inlineValue) {
            const QString v = *m_inlineValue;
            m_inlineValue.reset();
            return v;
        }
        if (m_at < m_args.size() && fits(m_args[m_at]))
            return m_args[m_at++];
        return std::nullopt;
    }

    // Changes run in the order they were added, so of two options that set the same field, the
    // later one wins when applied.
    void change(std::function<void(StampSettings&)> f) { m_line.changes.append(std::move(f)); }

    // A stamp kind option: given again it counts once, with its last value; two kinds are one
    // stamp only as --date with --time.
    void what(const QString& option) {
        // Removing the kind first makes a repeat count once, at its latest position: "--date
        // --time --date" leaves "--time", "--date".
        m_kinds.removeAll(option);
        // True only when exactly one other kind is held and the pair is --date and --time; the
        // size check comes first, so first() is never reached on an empty list.
        const bool dateAndTime =
            m_kinds.size() == 1 &&
            QStringList{m_kinds.first(), option}.contains(QStringLiteral("--date")) &&
            QStringList{m_kinds.first(), option}.contains(QStringLiteral("--time"));
        // Any other second kind is refused naming both: "--date --text" gives "--date and --text
        // cannot go together".
        if (!m_kinds.isEmpty() && !dateAndTime) {
            bad(QStringLiteral("%1 and %2 cannot go together: a stamp is one of --date, --time, "
                               "--date-time, --text, --file-date")
                    .arg(m_kinds.first(), option));
            return;
        }
        m_kinds.append(option);
    }

    void option(const QString& given) {
        QString name = given;
        // "--opacity=50" splits into "--opacity" and "50"; "--name=" gives an empty inline value,
        // which still counts as given.
        const qsizetype equals = given.indexOf(QLatin1Char('='));
        if (equals > 0) {
            name = given.left(equals);
            m_inlineValue = given.mid(equals + 1);
        }
        if (name == QLatin1String("--help")) {
            m_help = true;
        } else if (name == QLatin1String("--version")) {
            m_version = true;
        } else if (name == QLatin1String("--manual-page")) {
            m_manualPage = true;
        } else if (name == QLatin1String("--completion")) {
            const auto shell = value(name);
            // The shell name must be one of completionShells exactly as written.
            if (shell && !completionShells().contains(*shell))
                badValue(name, *shell, completionShells().join(QStringLiteral(", ")));
            else if (shell)
                m_line.shell = *shell;
        } else if (name == QLatin1String("--stamp")) {
            m_stamp = true;
        } else if (name == QLatin1String("--unstamp")) {
            m_unstamp = true;
        } else if (watchOption(name)) {
            // Keeps the first watch option other than --watch itself, for the error in parse when
            // --watch is missing.
            if (!m_watchOptionSeen && name != QLatin1String("--watch"))
                m_watchOptionSeen = name;
        } else if (!stampOption(name)) {
            // An unknown option gets its message only when no error is already set.
            if (m_line.mode != CommandLine::Mode::Bad)
                bad(QStringLiteral("unknown option %1").arg(name));
            return;
        } else if (!m_stampOptionSeen) {
            m_stampOptionSeen = name;
        }
        // An inline value no branch read is an error: "--json=yes" gives "--json takes no value".
        if (m_inlineValue && m_line.mode != CommandLine::Mode::Bad)
            bad(QStringLiteral("%1 takes no value").arg(name));
    }

    // The options of the watched folder. False for another option.
    bool watchOption(const QString& name) {
        if (name == QLatin1String("--watch")) {
            const auto folder = value(name);
            // An empty folder, as in "--watch=", is refused.
            if (folder && folder->isEmpty())
                return badValue(name, *folder, QStringLiteral("a folder"));
            if (folder)
                m_line.watchFolder = *folder;
            // Set even when the value was missing; the error already set decides the mode then.
            m_watch = true;
        } else if (name == QLatin1String("--done-folder")) {
            const auto folder = value(name);
            if (folder && folder->isEmpty())
                return badValue(name, *folder, QStringLiteral("a folder"));
            if (folder)
                m_line.doneFolder = *folder;
        } else if (name == QLatin1String("--settle")) {
            const auto seconds = value(name);
            if (!seconds)
                return true;
            bool ok = false;
            // Read in the C locale; the finite check rejects an infinity or a NaN the conversion
            // may yield.
            const double s = QLocale::c().toDouble(*seconds, &ok);
            // From 0 to 3600 seconds, both ends allowed.
            if (!ok || !std::isfinite(s) || s < 0 || s > 3600)
                return badValue(name, *seconds, QStringLiteral("seconds from 0 to 3600"));
            m_line.settleSeconds = s;
        } else {
            return false;
        }
        return true;
    }

    // The options of --stamp. False for an unknown option.
    bool stampOption(const QString& name) {
        if (name == QLatin1String("--date")) {
            what(name);
            const auto text = optionalValue(looksLikeValue);
            // No value means today; a value must be a full ISO date.
            const std::optional<QDate> date = text ? isoDate(*text) : QDate::currentDate();
            if (!date)
                return badValue(name, *text, QStringLiteral("a date YYYY-MM-DD"));
            m_date = *date;
        } else if (name == QLatin1String("--time")) {
            what(name);
            const auto text = optionalValue(looksLikeValue);
            if (text && !isIsoTime(*text))
                return badValue(name, *text, QStringLiteral("a time HH:MM or HH:MM:SS"));
            // Without a value, the time is the moment this option is read.
            m_time = text.value_or(nowText());
        } else if (name == QLatin1String("--date-time")) {
            // It takes no value; since --date and --time cannot go with it, it is stamped with the
            // current date and time set in finishStampChoices.
            what(name);
        } else if (name == QLatin1String("--text")) {
            what(name);
            const auto text = value(name);
            // A missing text has already set the error, so the option still counts as known.
            if (!text)
                return true;
            m_text = *text;
        } else if (name == QLatin1String("--file-date")) {
            what(name);
            // The position of the name in fileDateNames is stored as the file date source.
            return listValue(name, fileDateNames(),
                             [](StampSettings& s, int index) { s.fileDateSource = index; });
        } else if (name == QLatin1String("--layout")) {
            const QStringList layouts = StampChoices::fileDateLayouts();
            // The list is captured by value, so the stored index maps to the name as the list
            // stood when the option was read.
            return listValue(name, layouts, [layouts](StampSettings& s, int index) {
                s.fileDateLayout = layouts[index];
            });
        } else if (name == QLatin1String("--position")) {
            const QStringList positions = StampChoices::positions();
            return listValue(name, positions, [positions](StampSettings& s, int index) {
                s.positionIndex = index;
                s.positionName = positions[index];
            });
        } else if (name == QLatin1String("--font")) {
            const QStringList fonts = StampChoices::fonts();
            return listValue(name, fonts,
                             [fonts](StampSettings& s, int index) { s.fontName = fonts[index]; });
        } else {
            // Neither a kind nor a list choice: tried as a look or place option, then as a batch
            // option; false from both makes option report it unknown.
            return howOrWhere(name) || batchOption(name);
        }
        return true;
    }

    bool howOrWhere(const QString& name) {
        // A name in the settings option table is handled by the table, so the checks below never
        // see it.
        if (const settings::OptionInfo* row = settings::optionNamed(name))
            return tableOption(*row, name);
        if (name == QLatin1String("--color")) {
            return checked(
                name, QStringLiteral("RRGGBB in hexadecimal, e.g. FF0000 for red"),
                [](const QString& v) { return colorFrom(v).has_value(); },
                [](StampSettings& s, const QString& v) { s.colorValue = *colorFrom(v); });
        } else if (name == QLatin1String("--bates-prefix")) {
            const auto prefix = value(name);
            // Any text, even an empty one, is a prefix, and having one turns Bates numbers on.
            if (prefix)
                m_batesPrefix = *prefix;
        } else if (name == QLatin1String("--image") || name == QLatin1String("--stamps")) {
            // Records the last of the two for the --unstamp error; m_image stays true once --image
            // is given, even if --stamps follows.
            m_pictureOrList = name;
            const bool image = name == QLatin1String("--image");
            m_image = m_image || image;
            // The file must be a regular file when the option is read; the absolute path is made
            // in the change, when the settings are applied.
            return checked(
                name,
                image ? QStringLiteral("a PNG, JPEG, SVG or PDF file")
                      : QStringLiteral("a stamp file (one stamp a line)"),
                [](const QString& v) { return QFileInfo(v).isFile(); },
                [image](StampSettings& s, const QString& v) {
                    (image ? s.imageFile : s.stampsFile) = QFileInfo(v).absoluteFilePath();
                });
        } else if (name == QLatin1String("--image-scale") ||
                   name == QLatin1String("--image-width") ||
                   name == QLatin1String("--image-height")) {
            // Scale, width or height, by the option's name; the value's meaning follows from it.
            const ImageSizing sizing = name == QLatin1String("--image-scale") ? ImageSizing::Scale
                                       : name == QLatin1String("--image-width")
                                           ? ImageSizing::Width
                                           : ImageSizing::Height;
            return checked(
                name,
                sizing == ImageSizing::Scale
                    ? QStringLiteral("a factor from 0.001 to 1000")
                    : QStringLiteral("0.01 to 100000 points (or millimetres: 50mm)"),
                [name](const QString& v) { return imageSizeFrom(name, v).has_value(); },
                [name, sizing](StampSettings& s, const QString& v) {
                    s.imageSizing = sizing;
                    // The value passed the same check when read, so dereferencing is sound here.
                    s.imageSize = *imageSizeFrom(name, v);
                });
        } else if (name == QLatin1String("--output-folder")) {
            // Any text is taken as the folder, even an empty one.
            const auto folder = value(name);
            if (folder)
                change([folder = *folder](StampSettings& s) {
                    s.outputMode = OutputMode::ChosenFolder;
                    s.outputFolder = folder;
                });
        } else if (name == QLatin1String("--beside-source")) {
            change([](StampSettings& s) { s.outputMode = OutputMode::SourceFolder; });
        } else {
            return false;
        }
        return true;
    }

    // How the batch runs and reports; none of them changes a setting.
    bool batchOption(const QString& name) {
        if (name == QLatin1String("--files-from")) {
            const auto list = value(name);
            // An empty value is refused; any other text is kept for the batch to read.
            if (list && list->isEmpty())
                return badValue(name, *list, QStringLiteral("a file that lists paths, or -"));
            if (list)
                m_line.filesFrom = *list;
        } else if (name == QLatin1String("--password-file")) {
            const auto file = value(name);
            if (file && file->isEmpty())
                return badValue(name, *file, QStringLiteral("a file that holds the passwords"));
            if (file)
                m_line.passwordFile = *file;
        } else if (name == QLatin1String("--null")) {
            // Only allowed together with --files-from, which finishStamp checks once every option
            // is read.
            m_line.nulSeparated = true;
        } else if (name == QLatin1String("--no-settings")) {
            m_line.noSettings = true;
        } else if (name == QLatin1String("--json")) {
            m_line.json = true;
        } else if (name == QLatin1String("--quiet")) {
            m_line.detail = CommandLine::Detail::Quiet;
        } else if (name == QLatin1String("--verbose")) {
            m_line.detail = CommandLine::Detail::Verbose;
        } else if (name == QLatin1String("--dry-run")) {
            m_line.dryRun = true;
        } else if (name == QLatin1String("--strict")) {
            m_line.strict = true;
        } else if (name == QLatin1String("--preset")) {
            const auto preset = value(name);
            if (preset)
                m_line.preset = *preset;
        } else if (name == QLatin1String("--preset-file")) {
            const auto file = value(name);
            if (file && file->isEmpty())
                return badValue(name, *file, QStringLiteral("a preset file"));
            if (file)
                m_line.presetFile = *file;
        } else {
            return false;
        }
        return true;
    }

    // An option of the option table: its value checked against the table's form and range; a
    // switch turned off by its negation.
    bool tableOption(const settings::OptionInfo& row, const QString& given) {
        const settings::Option option = row.option;
        // A Bates start or digit count turns Bates numbers on, as --bates-prefix does.
        if (option == settings::Option::BatesStart || option == settings::Option::BatesDigits)
            m_bates = true;
        if (row.form == settings::ValueForm::Switch) {
            // A switch is on unless it was given by its negation name; it reads no value.
            const bool on = given != row.negation;
            change([option, on](StampSettings& s) { applyOption(option, s, QString(), on); });
            return true;
        }
        // Name patterns take their own path, so the error can give the reason the pattern fails.
        if (row.form == settings::ValueForm::NamePattern)
            return namePattern(given);
        // Every other table option is checked against its form and range, with the table's text
        // for what was expected.
        return checked(
            given, settings::expectedText(option),
            [option](const QString& v) { return isUsableValue(option, v); },
            [option](StampSettings& s, const QString& v) { applyOption(option, s, v, true); });
    }

    // A name pattern is refused with the reason it cannot name files.
    bool namePattern(const QString& name) {
        const auto given = value(name);
        if (!given)
            return true;
        // An empty problem text means the pattern can name files.
        const QString problem = resultNamePatternProblem(*given);
        if (!problem.isEmpty()) {
            bad(QStringLiteral("%1 \"%2\": %3").arg(name, *given, problem));
            return true;
        }
        change([pattern = *given](StampSettings& s) { s.resultNamePattern = pattern; });
        return true;
    }

    // Always true, so a caller can return it: the option was known and its error is recorded, as
    // in "--opacity "abc": expected ...".
    bool badValue(const QString& name, const QString& given, const QString& expected) {
        bad(QStringLiteral("%1 \"%2\": expected %3").arg(name, given, expected));
        return true;
    }

    // Reads the value, checks it now, and only then queues the change that applies it to the
    // settings later.
    bool checked(const QString& name, const QString& expected,
                 const std::function<bool(const QString&)>& usable,
                 std::function<void(StampSettings&, const QString&)> apply) {
        const auto given = value(name);
        if (!given)
            return true;
        if (!usable(*given))
            return badValue(name, *given, expected);
        change([apply = std::move(apply), v = *given](StampSettings& s) { apply(s, v); });
        return true;
    }

    // Matches the value in its bare form and queues the change with the index, so apply gets the
    // position in the same list.
    bool listValue(const QString& name, const QStringList& list,
                   std::function<void(StampSettings&, int)> apply) {
        const auto given = value(name);
        if (!given)
            return true;
        const int index = indexIn(list, *given);
        if (index < 0)
            return badValue(name, *given, QStringLiteral("one of ") + bareNames(list));
        change([apply = std::move(apply), index](StampSettings& s) { apply(s, index); });
        return true;
    }

    // The stamp kind and its values, once every option is read.
    void finishStamp() {
        // --stamp, and --unstamp as well, needs paths or --files-from.
        if (m_line.paths.isEmpty() && !m_line.filesFrom) {
            bad(QStringLiteral("--stamp needs at least one file or folder (or --files-from)"));
            return;
        }
        // --null describes the list that --files-from reads, so it means nothing without one.
        if (m_line.nulSeparated && !m_line.filesFrom) {
            bad(QStringLiteral("--null goes with --files-from"));
            return;
        }
        finishStampChoices(CommandLine::Mode::Stamp);
    }

    // The watched folder takes its files from the folder alone.
    void finishWatch() {
        // Any path or --files-from is refused: the watched folder is the only source of files.
        if (!m_line.paths.isEmpty() || m_line.filesFrom) {
            bad(QStringLiteral("--watch takes no further files: it stamps what appears in %1")
                    .arg(m_line.watchFolder));
            return;
        }
        if (m_line.dryRun) {
            bad(QStringLiteral("--dry-run goes with --stamp, not --watch"));
            return;
        }
        finishStampChoices(CommandLine::Mode::Watch);
    }

    void finishStampChoices(CommandLine::Mode mode) {
        // Bates numbers are on when a start or digit count, or a prefix, was given.
        const bool bates = m_bates || m_batesPrefix;
        // --unstamp makes no stamp, so none of the stamp settings below are queued.
        if (m_unstamp) {
            finishUnstamp(bates);
            return;
        }
        // Bates numbers live in the custom text, so besides them only --text may be given, or no
        // kind at all.
        if (bates && !m_kinds.isEmpty() && m_kinds != QStringList{QStringLiteral("--text")}) {
            bad(QStringLiteral("Bates numbers go with --text or stand alone, not with %1")
                    .arg(m_kinds.join(QLatin1Char(' '))));
            return;
        }
        m_line.mode = mode;
        // A missing --date means today and a missing --time means now, fixed when parsing ends.
        const QDate date = m_date.value_or(QDate::currentDate());
        const QString time = m_time.value_or(nowText());
        // The dates and times apply to both date kinds, so "--date X --time Y" is one stamp.
        change([date, time](StampSettings& s) {
            s.stampDate = date;
            s.dateTimeDate = date;
            s.stampTime = time;
            s.dateTimeTime = time;
        });
        std::optional<StampKind> kind;
        // Empty when no kind or two kinds were given.
        const QString what = m_kinds.size() == 1 ? m_kinds.first() : QString();
        // Two kinds can only be --date with --time, which what allows as the single pairing.
        if (m_kinds.size() == 2 || what == QLatin1String("--date-time"))
            kind = StampKind::DateAndTime; // --date-time, or --date with --time
        else if (what == QLatin1String("--date"))
            kind = StampKind::Date;
        else if (what == QLatin1String("--time"))
            kind = StampKind::Time;
        else if (what == QLatin1String("--text") || (what.isEmpty() && bates))
            kind = StampKind::CustomText;
        else if (what == QLatin1String("--file-date"))
            kind = StampKind::FileProperty;
        // With no kind, the kind the settings already hold is kept.
        if (kind)
            change([kind](StampSettings& s) { s.stampKind = kind; });
        // A stamp asked for on the command line is that stamp, not a picture or a stamp list
        // the window keeps. A preset file's options go with its own stamp lines, which say
        // what is stamped.
        if (kind && !m_image && !m_presetOptions)
            change([](StampSettings& s) { s.imageFile.clear(); });
        if ((kind || !m_pictureOrList.isEmpty()) && !m_presetOptions)
            change([](StampSettings& s) { s.stampList.clear(); });
        // The custom text is replaced only when --text or Bates numbers were given: "--text
        // Exhibit --bates-prefix AB" gives "Exhibit AB%Bates".
        if (m_text || bates)
            change([text = m_text, bates, prefix = m_batesPrefix.value_or(QString())](
                       StampSettings& s) { s.customText = stampText(text, bates, prefix); });
    }

    // --unstamp: the same run, taking this program's stamps off instead of stamping.
    void finishUnstamp(bool bates) {
        // The parse branch sends --unstamp here with --stamp as well, so that pairing is refused
        // here.
        if (m_stamp) {
            bad(QStringLiteral("--stamp and --unstamp cannot go together"));
            return;
        }
        // The message names the first stamp kind, else the picture or list option, else Bates
        // numbers.
        if (!m_kinds.isEmpty() || bates || !m_pictureOrList.isEmpty()) {
            bad(QStringLiteral("--unstamp takes stamps off and makes none: it goes without %1")
                    .arg(!m_kinds.isEmpty()           ? m_kinds.first()
                         : !m_pictureOrList.isEmpty() ? m_pictureOrList
                                                      : QStringLiteral("Bates numbers")));
            return;
        }
        // An unstamp run is a stamp run with removeStamps set, so it goes through the same checks
        // and mode.
        m_line.mode = CommandLine::Mode::Stamp;
        change([](StampSettings& s) { s.removeStamps = true; });
    }

    // The custom text: the given text, with "PREFIX%Bates" put in (or added) for Bates numbers.
    static QString stampText(const std::optional<QString>& text, bool bates,
                             const QString& prefix) {
        // With prefix "AB": no text gives "AB%Bates"; "Page %Bates of the file" gives "Page
        // AB%Bates of the file", every "%Bates" replaced; "Exhibit" gives "Exhibit AB%Bates".
        const QString bates_ = prefix + QStringLiteral("%Bates");
        if (!bates)
            return text.value_or(QString());
        if (!text)
            return bates_;
        QString t = *text;
        if (t.contains(QLatin1String("%Bates")))
            return t.replace(QLatin1String("%Bates"), bates_);
        return t + QLatin1Char(' ') + bates_;
    }

    const QStringList m_args;
    // Index of the next argument to read.
    qsizetype m_at = 0;
    CommandLine m_line;
    // The text after "=" of the option being read, until a value reader takes it.
    std::optional<QString> m_inlineValue;
    bool m_optionsEnded = false;
    bool m_help = false;
    bool m_version = false;
    bool m_manualPage = false;
    bool m_stamp = false;
    bool m_unstamp = false;
    bool m_watch = false;
    // The first stamp option given, for the error when neither --stamp nor --watch is given.
    std::optional<QString> m_stampOptionSeen;
    // The first watch option given other than --watch, for the error when --watch is missing.
    std::optional<QString> m_watchOptionSeen;
    QStringList m_kinds;          // the stamp kind options given, each once, in the order given
    QString m_pictureOrList;      // --image or --stamps, the last given; empty: neither
    bool m_image = false;         // --image was given
    bool m_presetOptions = false; // the run options of a preset file, not a command line
    // The --date value, or today when the option had no value; unset when --date was never given.
    std::optional<QDate> m_date;
    // The --time value, or the time --time was read when it had none.
    std::optional<QString> m_time;
    // The --text value; unset when --text was never given.
    std::optional<QString> m_text;
    // The --bates-prefix value; set at all means Bates numbers are on.
    std::optional<QString> m_batesPrefix;
    // Set by the Bates start or digit count options.
    bool m_bates = false;
};

} // namespace

// Works on a copy: every change runs in the order the options came, so a later option overrides an
// earlier one and the caller's settings are left as they were.
StampSettings CommandLine::applied(StampSettings settings) const {
    for (const auto& change : changes)
        change(settings);
    return settings;
}

// A new Parser for each call, so no state carries over between command lines.
CommandLine parseCommandLine(const QStringList& arguments) {
    return Parser(arguments).parse();
}

// Same parser, but only stamp setting options are accepted and no paths are needed.
CommandLine parseStampOptions(const QStringList& options) {
    return Parser(options).parseStampOptionsOnly();
}
