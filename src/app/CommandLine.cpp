#include "app/CommandLine.h"

#include "core/stamping/MoreOptions.h"
#include "core/stamping/StampChoices.h"
#include "core/stamping/StampJob.h"
#include "core/stamping/StampText.h"

#include <QDate>
#include <QLocale>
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

std::optional<double> numberIn(const QString& text, double low, double high) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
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
        if (name == QLatin1String("--size")) {
            return checked(
                name, QStringLiteral("a number of points from 0.01 to 100000"),
                [](const QString& v) { return isUsableFontSize(v); },
                [](StampSettings& s, const QString& v) { s.fontSize = v.trimmed(); });
        } else if (name == QLatin1String("--color")) {
            return checked(
                name, QStringLiteral("RRGGBB in hexadecimal, e.g. FF0000 for red"),
                [](const QString& v) { return colorFrom(v).has_value(); },
                [](StampSettings& s, const QString& v) { s.colorValue = *colorFrom(v); });
        } else if (name == QLatin1String("--pages")) {
            return checked(
                name, QStringLiteral("all, first, last, odd, even or a list such as 1,3-5,8-"),
                [](const QString& v) { return normalizedPages(v).has_value(); },
                [](StampSettings& s, const QString& v) { s.pages = *normalizedPages(v); });
        } else if (name == QLatin1String("--opacity")) {
            return checked(
                name, QStringLiteral("a percentage from 1 to 100"),
                [](const QString& v) { return numberIn(v, 1, 100).has_value(); },
                [](StampSettings& s, const QString& v) {
                    s.opacityPercent = static_cast<int>(std::lround(*numberIn(v, 1, 100)));
                });
        } else if (name == QLatin1String("--angle")) {
            return checked(
                name, QStringLiteral("degrees from -360 to 360"),
                [](const QString& v) { return numberIn(v, -360, 360).has_value(); },
                [](StampSettings& s, const QString& v) { s.angle = *numberIn(v, -360, 360); });
        } else if (name == QLatin1String("--under")) {
            change([](StampSettings& s) { s.underneath = true; });
        } else if (name == QLatin1String("--bates-prefix")) {
            const auto prefix = value(name);
            if (prefix)
                m_batesPrefix = *prefix;
        } else if (name == QLatin1String("--bates-start")) {
            m_bates = true;
            return checked(
                name, QStringLiteral("a whole number from 0 to 999999999"),
                [](const QString& v) { return wholeNumber(v, 0, 999999999).has_value(); },
                [](StampSettings& s, const QString& v) {
                    s.batesStart = *wholeNumber(v, 0, 999999999);
                });
        } else if (name == QLatin1String("--bates-digits")) {
            m_bates = true;
            return checked(
                name, QStringLiteral("a whole number from 0 to 12"),
                [](const QString& v) { return wholeNumber(v, 0, 12).has_value(); },
                [](StampSettings& s, const QString& v) { s.batesDigits = *wholeNumber(v, 0, 12); });
        } else if (name == QLatin1String("--output-folder")) {
            const auto folder = value(name);
            if (folder)
                change([folder = *folder](StampSettings& s) {
                    s.outputMode = OutputMode::ChosenFolder;
                    s.outputFolder = folder;
                });
        } else if (name == QLatin1String("--beside-source")) {
            change([](StampSettings& s) { s.outputMode = OutputMode::SourceFolder; });
        } else if (name == QLatin1String("--existing")) {
            return checked(
                name, QStringLiteral("replace, skip or number"),
                [](const QString& v) { return existingResultFrom(v).has_value(); },
                [](StampSettings& s, const QString& v) {
                    s.existingResult = *existingResultFrom(v);
                });
        } else if (name == QLatin1String("--keep-modified-time")) {
            change([](StampSettings& s) { s.keepModifiedTime = true; });
        } else if (name == QLatin1String("--jobs")) {
            return checked(
                name, QStringLiteral("a whole number from 1 to 64"),
                [](const QString& v) { return wholeNumber(v, 1, 64).has_value(); },
                [](StampSettings& s, const QString& v) { s.jobs = *wholeNumber(v, 1, 64); });
        } else {
            return false;
        }
        return true;
    }

    static std::optional<int> wholeNumber(const QString& text, int low, int high) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        return ok && n >= low && n <= high ? std::optional<int>(n) : std::nullopt;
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

QString usageText() {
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
  --size N                          font size in points
  --color RRGGBB                    e.g. FF0000 for red
  --pages SPEC                      all, first, last, odd, even or a list such as 1,3-5,8-
  --opacity PERCENT                 1 to 100
  --angle DEGREES                   -360 to 360, counter-clockwise
  --under                           draw the stamp under the page's content
  --bates-prefix TEXT, --bates-start N, --bates-digits D
                                    Bates numbers, running on across the files in order
Where:
  --output-folder DIR | --beside-source
  --existing replace|skip|number    when a result of that name exists already
  --keep-modified-time              give each result its source's modified time
  --jobs N                          stamp up to N files at once (default: one per core)

Options not given come from the window's stored settings, which --stamp never changes.
Progress goes to the error channel, the summary to standard output.
Exit codes: 0 every file stamped (or skipped as asked), 1 a file failed, 2 bad command line.
)");
}
