/*
 * Turns the settings into the text stamped on one file and checks the typed time boxes.
 * composeStampText picks a text by stamp kind. For file dates, fileDateStamp checks the date
 * source and layout before it touches the file, then builds the date and time parts separately.
 * isValidStampTime accepts a time, a date, or a date, a blank and a time, trying each blank as the
 * split point. Failures carry a reason in the user's language.
 */
#include "core/stamping/StampText.h"

#include "core/stamping/FileDates.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTime>

namespace {

// QTime::fromString is strict, so "25:00:00", "24:00:00" and "14:05:60" are rejected. "H" accepts
// a one- or two-digit hour.
bool isTime(const QString& text) {
    static const char* const formats[] = {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP"};
    for (const char* format : formats) {
        if (QTime::fromString(text, QLatin1String(format)).isValid())
            return true;
    }
    return false;
}

bool isDate(const QString& text, const QLocale& locale) {
    // The locale's own short form (often a two-digit year) and the four-digit form that the
    // stamp itself uses.
    const QString formats[] = {locale.dateFormat(QLocale::ShortFormat), shortDateFormat(locale)};
    for (const QString& format : formats) {
        if (locale.toDate(text, format).isValid())
            return true;
    }
    return false;
}

// A success carries the text and an empty error.
StampTextResult Ok(const QString& text) {
    return {true, text, QString()};
}
// A reason the window shows in the user's language (the batch installs no translation).
StampTextResult failed(const char* reason) {
    return {false, QString(), QCoreApplication::translate("StampText", reason)};
}
StampTextResult failed(const QString& reason) {
    return {false, QString(), reason};
}

StampTextResult fileDateStamp(const StampSettings& settings, const QString& inputPath,
                              const QLocale& locale) {
    // This range check must come before the cast below and before the reasons table is indexed,
    // which both need a value from 0 to 2.
    if (settings.fileDateSource < 0 || settings.fileDateSource > 2)
        return failed(QCoreApplication::translate("StampText",
                                                  "The file date choice %1 is not one of Date "
                                                  "Created, Date Modified and Date Accessed.")
                          .arg(settings.fileDateSource));
    static const QStringList layouts = {QStringLiteral("Timestamp"), QStringLiteral("Datestamp"),
                                        QStringLiteral("Timestamp And Datestamp"),
                                        QStringLiteral("Datestamp And Timestamp")};
    // The layout must match one of the four names exactly, including case.
    if (!layouts.contains(settings.fileDateLayout))
        return failed(QCoreApplication::translate("StampText",
                                                  "The file date layout \"%1\" is not one of %2.")
                          .arg(settings.fileDateLayout, layouts.join(QStringLiteral(", "))));

    // Checking existence first gives a missing file its own reason instead of one of the "file
    // system does not give" reasons below.
    if (!QFileInfo::exists(inputPath))
        return failed(QT_TRANSLATE_NOOP("StampText", "The file does not exist."));
    const auto kind = static_cast<FileDateKind>(settings.fileDateSource);
    const std::optional<QDateTime> time = fileLocalTime(inputPath, kind);
    if (!time) {
        static const char* const reasons[] = {
            QT_TRANSLATE_NOOP("StampText",
                              "The file system does not give the file's creation time."),
            QT_TRANSLATE_NOOP("StampText",
                              "The file system does not give the file's last-modified time."),
            QT_TRANSLATE_NOOP("StampText",
                              "The file system does not give the file's last-access time.")};
        // The range check above keeps this index within the three reasons, in the order created,
        // modified, accessed.
        return failed(reasons[settings.fileDateSource]);
    }

    // The date part and the time part are made apart and each kept whole: a locale's date or
    // time may hold blanks of its own ("2021. 08. 31.", "3:04:05 PM", "下午3:04:05"). The time
    // is always present, so a file written at midnight still stamps a time.
    const QString datePart = shortDateText(time->date(), locale);
    const QString timePart = generalTimeText(time->time(), locale);
    const QString& layout = settings.fileDateLayout;
    if (layout == QLatin1String("Timestamp"))
        return Ok(timePart);
    if (layout == QLatin1String("Datestamp"))
        return Ok(datePart);
    if (layout == QLatin1String("Timestamp And Datestamp"))
        return Ok(timePart + QLatin1Char(' ') + datePart);
    // Only "Datestamp And Timestamp" is left here, because the layout check above rejected every
    // other name.
    return Ok(datePart + QLatin1Char(' ') + timePart);
}

} // namespace

bool isValidStampTime(const QString& text) {
    return isValidStampTime(text, QLocale::system());
}

// The whole text is tried first, so "3:04 PM" passes as a time before any split is tried.
bool isValidStampTime(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (isTime(trimmed) || isDate(trimmed, locale))
        return true;
    // A date and a time: try every blank as the boundary, since a date or an AM/PM time may
    // hold blanks of its own.
    for (qsizetype i = trimmed.indexOf(QLatin1Char(' ')); i > 0;
         i = trimmed.indexOf(QLatin1Char(' '), i + 1)) {
        if (isDate(trimmed.left(i).trimmed(), locale) && isTime(trimmed.mid(i + 1).trimmed()))
            return true;
    }
    return false;
}

StampTextResult composeStampText(const StampSettings& settings, const QString& inputPath) {
    return composeStampText(settings, inputPath, QLocale::system());
}

StampTextResult composeStampText(const StampSettings& settings, const QString& inputPath,
                                 const QLocale& locale) {
    if (!settings.stampKind)
        return failed(QT_TRANSLATE_NOOP("StampText", "No kind of stamp is chosen."));
    switch (*settings.stampKind) {
    case StampKind::Date:
        if (!settings.stampDate.isValid())
            return failed(QT_TRANSLATE_NOOP("StampText", "No stamp date is set."));
        return Ok(shortDateText(settings.stampDate, locale));
    case StampKind::Time:
        // The time text is returned as typed; this function does not check it.
        return Ok(settings.stampTime);
    case StampKind::DateAndTime:
        if (!settings.dateTimeDate.isValid())
            return failed(QT_TRANSLATE_NOOP("StampText", "No stamp date is set."));
        return Ok(shortDateText(settings.dateTimeDate, locale) + QLatin1Char(' ') +
                  settings.dateTimeTime);
    case StampKind::CustomText:
        return Ok(settings.customText);
    case StampKind::FileProperty:
        return fileDateStamp(settings, inputPath, locale);
    }
    // Reached only if stampKind holds a value outside the five cases of the switch.
    return failed(QT_TRANSLATE_NOOP("StampText", "No kind of stamp is chosen."));
}
