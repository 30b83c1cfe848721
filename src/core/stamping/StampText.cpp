#include "core/stamping/StampText.h"

#include "core/stamping/FileDates.h"

#include <QFileInfo>
#include <QStringList>
#include <QTime>

namespace {

bool IsTime(const QString& text) {
    static const char* const formats[] = {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP"};
    for (const char* format : formats) {
        if (QTime::fromString(text, QLatin1String(format)).isValid())
            return true;
    }
    return false;
}

bool IsDate(const QString& text, const QLocale& locale) {
    // The locale's own short form (often a two-digit year) and the four-digit form that the
    // stamp itself uses.
    const QString formats[] = {locale.dateFormat(QLocale::ShortFormat), ShortDateFormat(locale)};
    for (const QString& format : formats) {
        if (locale.toDate(text, format).isValid())
            return true;
    }
    return false;
}

StampTextResult Ok(const QString& text) {
    return {true, text, QString()};
}
StampTextResult Failed(const QString& error) {
    return {false, QString(), error};
}

StampTextResult FileDateStamp(const StampSettings& settings, const QString& inputPath,
                              const QLocale& locale) {
    if (settings.fileDateSource < 0 || settings.fileDateSource > 2)
        return Failed(QStringLiteral("The file date choice %1 is not one of Date Created, Date "
                                     "Modified and Date Accessed.")
                          .arg(settings.fileDateSource));
    static const QStringList layouts = {QStringLiteral("Timestamp"), QStringLiteral("Datestamp"),
                                        QStringLiteral("Timestamp And Datestamp"),
                                        QStringLiteral("Datestamp And Timestamp")};
    if (!layouts.contains(settings.fileDateLayout))
        return Failed(QStringLiteral("The file date layout \"%1\" is not one of %2.")
                          .arg(settings.fileDateLayout, layouts.join(QStringLiteral(", "))));

    if (!QFileInfo::exists(inputPath))
        return Failed(QStringLiteral("The file does not exist."));
    const auto kind = static_cast<FileDateKind>(settings.fileDateSource);
    const std::optional<QDateTime> time = FileLocalTime(inputPath, kind);
    if (!time) {
        static const char* const what[] = {"creation", "last-modified", "last-access"};
        return Failed(QStringLiteral("The file system does not give the file's %1 time.")
                          .arg(QLatin1String(what[settings.fileDateSource])));
    }

    // The date part and the time part are made apart and each kept whole: a locale's date or
    // time may hold blanks of its own ("2021. 08. 31.", "3:04:05 PM", "下午3:04:05"). The time
    // is always present, so a file written at midnight still stamps a time.
    const QString datePart = ShortDateText(time->date(), locale);
    const QString timePart = GeneralTimeText(time->time(), locale);
    const QString& layout = settings.fileDateLayout;
    if (layout == QLatin1String("Timestamp"))
        return Ok(timePart);
    if (layout == QLatin1String("Datestamp"))
        return Ok(datePart);
    if (layout == QLatin1String("Timestamp And Datestamp"))
        return Ok(timePart + QLatin1Char(' ') + datePart);
    return Ok(datePart + QLatin1Char(' ') + timePart);
}

} // namespace

bool IsValidStampTime(const QString& text) {
    return IsValidStampTime(text, QLocale::system());
}

bool IsValidStampTime(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (IsTime(trimmed) || IsDate(trimmed, locale))
        return true;
    // A date and a time: try every blank as the boundary, since a date or an AM/PM time may
    // hold blanks of its own.
    for (qsizetype i = trimmed.indexOf(QLatin1Char(' ')); i > 0;
         i = trimmed.indexOf(QLatin1Char(' '), i + 1)) {
        if (IsDate(trimmed.left(i).trimmed(), locale) && IsTime(trimmed.mid(i + 1).trimmed()))
            return true;
    }
    return false;
}

StampTextResult ComposeStampText(const StampSettings& settings, const QString& inputPath) {
    return ComposeStampText(settings, inputPath, QLocale::system());
}

StampTextResult ComposeStampText(const StampSettings& settings, const QString& inputPath,
                                 const QLocale& locale) {
    if (!settings.stampKind)
        return Failed(QStringLiteral("No kind of stamp is chosen."));
    switch (*settings.stampKind) {
    case StampKind::Date:
        if (!settings.stampDate.isValid())
            return Failed(QStringLiteral("No stamp date is set."));
        return Ok(ShortDateText(settings.stampDate, locale));
    case StampKind::Time:
        return Ok(settings.stampTime);
    case StampKind::DateAndTime:
        if (!settings.dateTimeDate.isValid())
            return Failed(QStringLiteral("No stamp date is set."));
        return Ok(ShortDateText(settings.dateTimeDate, locale) + QLatin1Char(' ') +
                  settings.dateTimeTime);
    case StampKind::CustomText:
        return Ok(settings.customText);
    case StampKind::FileProperty:
        return FileDateStamp(settings, inputPath, locale);
    }
    return Failed(QStringLiteral("No kind of stamp is chosen."));
}
