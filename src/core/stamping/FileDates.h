#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

// File times as the user reads dates: the locale's short date with a four-digit year, one
// blank, and the locale's short time with the seconds added after the minutes (no time zone):
// "8/31/2021 3:04:05 PM" (en_US), "31.08.2021 15:04:05" (de_DE), "2021/08/31 15:04:05" (ja_JP).
// A time of exactly midnight is left out, so a date alone reads "8/31/2021".
//
// Production code uses QLocale::system(), which follows the user's LC_TIME; tests pass a
// locale. The bare C locale (no locale configured) has no user format of its own, so it takes
// the C library's: "08/31/2021 15:04:05".

// Which time of a file; the numbers are the indices of the "Date Created", "Date Modified" and
// "Date Accessed" choices.
enum class FileDateKind { Created = 0, Modified = 1, Accessed = 2 };

// The file's time of that kind in local time, or nothing when the file system does not give it
// (a missing file, or no birth time recorded). Names in any script work.
std::optional<QDateTime> fileLocalTime(const QString& path, FileDateKind kind);

// `local` in the general date format; the date alone at exactly midnight; empty when invalid.
QString generalDateText(const QDateTime& local, const QLocale& locale = QLocale::system());

// A date alone in the general date format ("8/31/2021"); empty when invalid. Unlike a
// QDateTime at midnight, this cannot be moved by a daylight-saving gap at midnight.
QString shortDateText(const QDate& date, const QLocale& locale = QLocale::system());

// A time of day in the general date format's time part, always with its seconds ("3:04:05 PM",
// "00:00:00"); empty when invalid.
QString generalTimeText(const QTime& time, const QLocale& locale = QLocale::system());

// The format patterns behind the texts above (QDate/QTime format syntax).
QString shortDateFormat(const QLocale& locale = QLocale::system());
QString generalTimeFormat(const QLocale& locale = QLocale::system());
