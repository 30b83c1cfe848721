#pragma once

#include "core/stamping/StampSettings.h"

#include <QLocale>
#include <QString>

// The text stamped onto the pages of one file, and the test applied to the two time boxes
// before a run starts.

// True when `text`, blanks at its ends ignored, reads as a time of two or three fields, 24-hour
// or with AM/PM ("14:05:09", "9:30", "3:04:05 PM"), as a date in the locale's short form
// ("8/31/2021" or "8/31/21" in en_US), or as such a date, a blank and such a time. Rejected:
// "00:00:00:00", "25:00:00", "24:00:00", "14:05:60", empty text, letters. A text that passes
// is stamped exactly as typed. The one-argument form uses QLocale::system().
bool isValidStampTime(const QString& text);
bool isValidStampTime(const QString& text, const QLocale& locale);

struct StampTextResult {
    bool ok = false;
    QString text;  // what goes to the tool, when ok
    QString error; // when not ok: the reason as a sentence, without the file's name
};

// Composes the stamp text for the file `inputPath` from `settings`:
// - Date: the stamp date in the general date format (the short date alone, "8/31/2021");
// - Time: the time box's text, unchanged;
// - DateAndTime: the second date as for Date, one blank, the second time box's text unchanged;
// - CustomText: the custom text, unchanged (it may be empty or hold line breaks);
// - FileProperty: the file's created, modified or accessed time: the date part as for Date and
//   the time part with its seconds ("3:04:05 PM"), each whole, AM/PM and any blanks inside
//   kept; "Datestamp" takes the date part, "Timestamp" the time part, "Timestamp And
//   Datestamp" the time part, a blank and the date part, "Datestamp And Timestamp" the
//   reverse. A file written at exactly midnight still has its time part ("00:00:00" in de_DE,
//   "12:00:00 AM" in en_US), although its file date text shows the date alone.
// Fails, with the reason, when no kind is chosen, the date is not set, the file's time is not
// available, or the date source or layout is not one of the known ones. A failed composition
// never falls back to an earlier file's text. The two-argument form uses QLocale::system().
StampTextResult composeStampText(const StampSettings& settings, const QString& inputPath);
StampTextResult composeStampText(const StampSettings& settings, const QString& inputPath,
                                 const QLocale& locale);
