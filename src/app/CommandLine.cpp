#include "app/CommandLine.h"

#include "core/settings/OptionTable.h"
#include "core/stamping/MoreOptions.h"
#include "core/stamping/StampChoices.h"
#include "core/stamping/StampText.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <optional>

namespace {

// A name as the command line compares it: without blanks and hyphens, lower case
// ("Reverse-Diagonal" gives "reversediagonal").
QString bare(QString name) {
    name.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    return name.toLower();
}

// The index of `name` in `list`, compared bare; -1 when none.
int indexIn(const QStringList& list, const QString& name) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (bare(list[i]) == bare(name))
            return static_cast<int>(i);
    }
    return -1;
}

QString bareNames(const QStringList& list) {
    QStringList names;
    for (const QString& item : list)
        names.append(bare(item));
    return names.join(QStringLiteral(", "));
}

std::optional<qint32> colorFrom(QString text) {
    if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    const int red = text.mid(0, 2).toInt(nullptr, 16);
    const int green = text.mid(2, 2).toInt(nullptr, 16);
    const int blue = text.mid(4, 2).toInt(nullptr, 16);
    return red | (green << 8) | (blue << 16);
}

bool looksLikeDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    return form.match(text).hasMatch();
}

bool looksLikeTime(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9:]+$"));
    return text.contains(QLatin1Char(':')) && form.match(text).hasMatch();
}

QString nowText() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

// True when `text` is a value the option takes.
bool isUsableValue(settings::Option option, const QString& text) {
    switch (settings::optionInfo(option).form) {
    case settings::ValueForm::WholeNumber:
    case settings::ValueForm::Number:
        return settings::numberFrom(option, text).has_value();
    case settings::ValueForm::PageList:
        return normalizedPages(text).has_value();
    case settings::ValueForm::Choice:
        return settings::choiceFrom(option, text).has_value();
    case settings::ValueForm::Switch:
        break;
    }
    return text.isEmpty();
}

// Puts a usable `value` of the option (nothing for a switch) into the settings.
void applyOption(settings::Option option, StampSettings& s, const QString& value) {
    using settings::Option;
    const auto number = [&] { return settings::numberFrom(option, value).value_or(0); };
    switch (option) {
    case Option::FontSize:
        s.fontSize = value.trimmed(); // as typed, as the window's size box keeps it
        break;
    case Option::Pages:
        s.pages = normalizedPages(value).value_or(s.pages);
        break;
    case Option::Opacity:
        s.opacityPercent = static_cast<int>(std::lround(number()));
        break;
    case Option::Angle:
        s.angle = number();
        break;
    case Option::EdgeDistance:
        s.edgeDistance = number();
        break;
    case Option::Underneath:
        s.underneath = true;
        break;
    case Option::BatesStart:
        s.batesStart = static_cast<int>(number());
        break;
    case Option::BatesDigits:
        s.batesDigits = static_cast<int>(number());
        break;
    case Option::ExistingResult:
        s.existingResult = existingResultFrom(value).value_or(s.existingResult);
        break;
    case Option::KeepFolderStructure:
        s.keepFolderStructure = true;
        break;
    case Option::KeepModifiedTime:
        s.keepModifiedTime = true;
        break;
    case Option::ParallelJobs:
        s.jobs = static_cast<int>(number());
        break;
    }
}

// Reads the arguments one by one; every option's value is checked here, so a run never starts
// with a value it cannot use.
class Parser {
public:
    explicit Parser(const QStringList& arguments) : m_args(arguments) {}

    CommandLine parse() {
        while (m_at < m_args.size() && m_line.mode != CommandLine::Mode::Bad) {
            const QString argument = m_args[m_at++];
            if (m_optionsEnded || !argument.startsWith(QLatin1String("--")))
                m_line.paths.append(argument);
            else if (argument == QLatin1String("--"))
                m_optionsEnded = true;
            else
                option(argument);
        }
        if (m_line.mode == CommandLine::Mode::Bad)
            return m_line;
        if (m_help)
            m_line.mode = CommandLine::Mode::Help;
        else if (m_version)
            m_line.mode = CommandLine::Mode::Version;
        else if (m_stamp)
            finishStamp();
        else if (m_stampOptionSeen)
            bad(QStringLiteral("%1 goes with --stamp").arg(m_stampOptionSeen.value()));
        return m_line;
    }

private:
    void bad(const QString& error) {
        m_line.mode = CommandLine::Mode::Bad;
        m_line.error = error;
    }

    // The value of `option`: the next argument, or the text after "=".
    std::optional<QString> value(const QString& option) {
        if (m_inlineValue) {
            const QString v = *m_inlineValue;
            m_inlineValue.reset();
            return v;
        }
        if (m_at >= m_args.size()) {
            bad(QStringLiteral("%1 needs a value").arg(option));
            return std::nullopt;
        }
        return m_args[m_at++];
    }

    // An optional value: the text after "=", or the next argument when `fits` it.
    std::optional<QString> optionalValue(const std::function<bool(const QString&)>& fits) {
        if (m_inlineValue) {
            const QString v = *m_inlineValue;
            m_inlineValue.reset();
            return v;
        }
        if (m_at < m_args.size() && fits(m_args[m_at]))
            return m_args[m_at++];
        return std::nullopt;
    }

    void change(std::function<void(StampSettings&)> f) { m_line.changes.append(std::move(f)); }

    void what(const QString& option) {
        if (!m_what.isEmpty() && m_what != option &&
            !(QStringList{m_what, option}.contains(QStringLiteral("--date")) &&
              QStringList{m_what, option}.contains(QStringLiteral("--time")))) {
            bad(QStringLiteral("%1 and %2 cannot go together: a stamp is one of --date, --time, "
                               "--date-time, --text, --file-date")
                    .arg(m_what, option));
            return;
        }
        m_what = m_what.isEmpty() ? option : m_what + QLatin1Char(' ') + option;
    }

    void option(const QString& given) {
        QString name = given;
        const qsizetype equals = given.indexOf(QLatin1Char('='));
        if (equals > 0) {
            name = given.left(equals);
            m_inlineValue = given.mid(equals + 1);
        }
        if (name == QLatin1String("--help")) {
            m_help = true;
        } else if (name == QLatin1String("--version")) {
            m_version = true;
        } else if (name == QLatin1String("--stamp")) {
            m_stamp = true;
        } else if (!stampOption(name)) {
            if (m_line.mode != CommandLine::Mode::Bad)
                bad(QStringLiteral("unknown option %1").arg(name));
            return;
        } else if (!m_stampOptionSeen) {
            m_stampOptionSeen = name;
        }
        if (m_inlineValue && m_line.mode != CommandLine::Mode::Bad)
            bad(QStringLiteral("%1 takes no value").arg(name));
    }

    // The options of --stamp. False for an unknown option.
    bool stampOption(const QString& name) {
        if (name == QLatin1String("--date")) {
            what(name);
            const auto text = optionalValue(looksLikeDate);
            const QDate date =
                text ? QDate::fromString(*text, QStringLiteral("yyyy-M-d")) : QDate::currentDate();
            if (!date.isValid())
                return badValue(name, *text, QStringLiteral("a date YYYY-MM-DD"));
            m_date = date;
        } else if (name == QLatin1String("--time")) {
            what(name);
            const QString time = optionalValue(looksLikeTime).value_or(nowText());
            if (!isValidStampTime(time))
                return badValue(name, time, QStringLiteral("a time HH:MM:SS"));
            m_time = time;
        } else if (name == QLatin1String("--date-time")) {
            what(name);
        } else if (name == QLatin1String("--text")) {
            what(name);
            const auto text = value(name);
            if (!text)
                return true;
            m_text = *text;
        } else if (name == QLatin1String("--file-date")) {
            what(name);
            return listValue(
                name,
                {QStringLiteral("created"), QStringLiteral("modified"), QStringLiteral("accessed")},
                [](StampSettings& s, int index) { s.fileDateSource = index; });
        } else if (name == QLatin1String("--layout")) {
            const QStringList layouts = StampChoices::fileDateLayouts();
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
            return howOrWhere(name);
        }
        return true;
    }

    bool howOrWhere(const QString& name) {
        if (const settings::OptionInfo* row = settings::optionNamed(name))
            return tableOption(*row);
        if (name == QLatin1String("--color")) {
            return checked(
                name, QStringLiteral("RRGGBB in hexadecimal, e.g. FF0000 for red"),
                [](const QString& v) { return colorFrom(v).has_value(); },
                [](StampSettings& s, const QString& v) { s.colorValue = *colorFrom(v); });
        } else if (name == QLatin1String("--bates-prefix")) {
            const auto prefix = value(name);
            if (prefix)
                m_batesPrefix = *prefix;
        } else if (name == QLatin1String("--output-folder")) {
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

    // An option of the option table: its value checked against the table's form and range.
    bool tableOption(const settings::OptionInfo& row) {
        const settings::Option option = row.option;
        if (option == settings::Option::BatesStart || option == settings::Option::BatesDigits)
            m_bates = true;
        if (row.form == settings::ValueForm::Switch) {
            change([option](StampSettings& s) { applyOption(option, s, QString()); });
            return true;
        }
        return checked(
            row.commandLineName, settings::expectedText(option),
            [option](const QString& v) { return isUsableValue(option, v); },
            [option](StampSettings& s, const QString& v) { applyOption(option, s, v); });
    }

    bool badValue(const QString& name, const QString& given, const QString& expected) {
        bad(QStringLiteral("%1 \"%2\": expected %3").arg(name, given, expected));
        return true;
    }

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
        if (m_line.paths.isEmpty()) {
            bad(QStringLiteral("--stamp needs at least one file or folder"));
            return;
        }
        const bool bates = m_bates || m_batesPrefix;
        if (bates && !m_what.isEmpty() && m_what != QLatin1String("--text")) {
            bad(QStringLiteral("Bates numbers go with --text or stand alone, not with %1")
                    .arg(m_what));
            return;
        }
        m_line.mode = CommandLine::Mode::Stamp;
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
        if (m_what == QLatin1String("--date"))
            kind = StampKind::Date;
        else if (m_what == QLatin1String("--time"))
            kind = StampKind::Time;
        else if (m_what == QLatin1String("--date-time") || m_what.contains(QLatin1Char(' ')))
            kind = StampKind::DateAndTime; // --date-time, or --date with --time
        else if (m_what == QLatin1String("--text") || (m_what.isEmpty() && bates))
            kind = StampKind::CustomText;
        else if (m_what == QLatin1String("--file-date"))
            kind = StampKind::FileProperty;
        if (kind)
            change([kind](StampSettings& s) { s.stampKind = kind; });
        if (m_text || bates)
            change([text = m_text, bates, prefix = m_batesPrefix.value_or(QString())](
                       StampSettings& s) { s.customText = stampText(text, bates, prefix); });
    }

    // The custom text: the given text, with "PREFIX%Bates" put in (or added) for Bates numbers.
    static QString stampText(const std::optional<QString>& text, bool bates,
                             const QString& prefix) {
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
    qsizetype m_at = 0;
    CommandLine m_line;
    std::optional<QString> m_inlineValue;
    bool m_optionsEnded = false;
    bool m_help = false;
    bool m_version = false;
    bool m_stamp = false;
    std::optional<QString> m_stampOptionSeen;
    QString m_what; // the stamp kind options given ("--date", "--date --time", ...)
    std::optional<QDate> m_date;
    std::optional<QString> m_time;
    std::optional<QString> m_text;
    std::optional<QString> m_batesPrefix;
    bool m_bates = false;
};

} // namespace

StampSettings CommandLine::applied(StampSettings settings) const {
    for (const auto& change : changes)
        change(settings);
    return settings;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    return Parser(arguments).parse();
}

namespace {

// Where --help's option texts begin.
constexpr qsizetype kHelpColumn = 36;

// An option and its text as --help shows them: the text from kHelpColumn on, below the option
// when the option reaches that far.
QString usageEntry(const QString& synopsis, const QString& help) {
    QString entry = QStringLiteral("  ") + synopsis;
    if (entry.size() >= kHelpColumn)
        entry += QLatin1Char('\n') + QString(kHelpColumn, QLatin1Char(' '));
    else
        entry = entry.leftJustified(kHelpColumn);
    const QStringList lines = help.split(QLatin1Char('\n'));
    entry += lines.first() + QLatin1Char('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        entry += QString(kHelpColumn, QLatin1Char(' ')) + lines[i] + QLatin1Char('\n');
    return entry;
}

// The entries of these rows of the option table.
QString usageEntries(std::initializer_list<settings::Option> options) {
    QString entries;
    for (settings::Option option : options)
        entries += usageEntry(settings::synopsis(option), settings::helpText(option));
    return entries;
}

} // namespace

QString usageText() {
    using settings::Option;
    return QStringLiteral(R"(Usage:
  velatrix                          open the window
  velatrix PATH...                  open the window with these files in the list (a folder
                                    adds every file of its tree, as a drop does)
  velatrix --stamp [OPTIONS] PATH...
                                    stamp without a window or display; a folder stands for
                                    every PDF file of its tree
  velatrix --help | --version

What to stamp (one of them; without, the stored choice of the window):
  --date [YYYY-MM-DD]               a date (today when none is given)
  --time [HH:MM:SS]                 a time (now when none is given)
  --date-time                       today's date and the time now (--date D --time T: a
                                    given date and time)
  --text TEXT                       your own text; %Page, %EndPage and %Bates are replaced
  --file-date created|modified|accessed
                                    each file's own date
  --layout NAME                     for --file-date: timestampanddatestamp,
                                    datestampandtimestamp, timestamp or datestamp
How:
  --position NAME                   top, topleft, topright, left, bottomleft, bottom,
                                    bottomright, right, diagonal, reversediagonal, center
  --font NAME                       a standard PDF font, e.g. helvetica, times-roman, courier
)") + usageEntries({Option::FontSize}) +
           usageEntry(QStringLiteral("--color RRGGBB"), QStringLiteral("e.g. FF0000 for red")) +
           usageEntries({Option::Pages, Option::Opacity, Option::Angle, Option::EdgeDistance,
                         Option::Underneath}) +
           usageEntry(QStringLiteral("--bates-prefix TEXT, ") +
                          settings::synopsis(Option::BatesStart) + QStringLiteral(", ") +
                          settings::synopsis(Option::BatesDigits),
                      QStringLiteral("Bates numbers, running on across the files in order")) +
           QStringLiteral("Where:\n  --output-folder DIR | --beside-source\n") +
           usageEntries({Option::KeepFolderStructure, Option::ExistingResult,
                         Option::KeepModifiedTime, Option::ParallelJobs}) +
           QStringLiteral(R"(
Options not given come from the window's stored settings, which --stamp never changes.
Progress goes to the error channel, the summary to standard output.
Exit codes: 0 every file stamped (or skipped as asked), 1 a file failed, 2 bad command line.
)");
}
