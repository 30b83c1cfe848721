#include "core/stamping/FileDates.h"

#include <QFileInfo>

namespace {

bool isBareC(const QLocale& locale) {
    return locale.language() == QLocale::C;
}

// Calls `visit(index, ch)` for every pattern letter of a Qt date/time format, skipping the
// literal text between single quotes.
template <typename Visit> void forEachPatternChar(const QString& format, Visit visit) {
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('\'')) {
            quoted = !quoted; // a doubled quote toggles twice: a literal quote, no change
            continue;
        }
        if (!quoted)
            visit(i, format.at(i));
    }
}

// Every run of 'y' becomes "yyyy": the general format always shows the year in full.
QString withFourDigitYear(const QString& format) {
    QString result;
    bool quoted = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar ch = format.at(i);
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('y')) {
            while (i < format.size() && format.at(i) == QLatin1Char('y'))
                ++i;
            result += QStringLiteral("yyyy");
            continue;
        }
        result += ch;
        ++i;
    }
    return result;
}

// Adds the seconds after the minutes, with the separator that stands between hours and minutes
// when that is a single character ("H.mm" gives "H.mm.ss"), else a colon.
QString withSeconds(const QString& format) {
    bool hasSeconds = false;
    qsizetype lastHour = -1;
    qsizetype minuteStart = -1;
    qsizetype minuteEnd = -1;
    forEachPatternChar(format, [&](qsizetype i, QChar ch) {
        if (ch == QLatin1Char('s'))
            hasSeconds = true;
        else if (ch == QLatin1Char('h') || ch == QLatin1Char('H'))
            lastHour = i;
        else if (ch == QLatin1Char('m')) {
            if (minuteEnd != i - 1)
                minuteStart = i;
            minuteEnd = i;
        }
    });
    if (hasSeconds || minuteEnd < 0)
        return format;
    QChar separator = QLatin1Char(':');
    if (lastHour >= 0 && minuteStart - lastHour == 2) {
        const QChar between = format.at(lastHour + 1);
        if (!between.isLetterOrNumber() && between != QLatin1Char('\'') && !between.isSpace())
            separator = between;
    }
    QString result = format;
    result.insert(minuteEnd + 1, separator + QStringLiteral("ss"));
    return result;
}

// CLDR's day period letter 'B' ("Bh:mm" in zh_TW: 下午3:04) is no pattern letter of Qt's, which
// would print a literal "B" and a 24-hour hour; the locale's AM/PM text stands in its place.
QString withDayPeriodAsAmPm(const QString& format) {
    QString result = format;
    qsizetype shift = 0;
    forEachPatternChar(format, [&](qsizetype i, QChar ch) {
        if (ch != QLatin1Char('B'))
            return;
        result.replace(i + shift, 1, QStringLiteral("AP"));
        ++shift;
    });
    return result;
}

} // namespace

QString shortDateFormat(const QLocale& locale) {
    if (isBareC(locale))
        return QStringLiteral("MM/dd/yyyy");
    return withFourDigitYear(locale.dateFormat(QLocale::ShortFormat));
}

QString generalTimeFormat(const QLocale& locale) {
    if (isBareC(locale))
        return QStringLiteral("HH:mm:ss");
    return withSeconds(withDayPeriodAsAmPm(locale.timeFormat(QLocale::ShortFormat)));
}

QString shortDateText(const QDate& date, const QLocale& locale) {
    if (!date.isValid())
        return QString();
    return locale.toString(date, shortDateFormat(locale));
}

QString generalTimeText(const QTime& time, const QLocale& locale) {
    if (!time.isValid())
        return QString();
    return locale.toString(time, generalTimeFormat(locale));
}

QString generalDateText(const QDateTime& local, const QLocale& locale) {
    if (!local.isValid())
        return QString();
    const QDateTime inLocalTime = local.toLocalTime();
    QString text = shortDateText(inLocalTime.date(), locale);
    if (inLocalTime.time().msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + generalTimeText(inLocalTime.time(), locale);
    return text;
}

std::optional<QDateTime> fileLocalTime(const QString& path, FileDateKind kind) {
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    QDateTime time;
    switch (kind) {
    case FileDateKind::Created:
        time = info.birthTime();
        break;
    case FileDateKind::Modified:
        time = info.lastModified();
        break;
    case FileDateKind::Accessed:
        time = info.lastRead();
        break;
    }
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}
