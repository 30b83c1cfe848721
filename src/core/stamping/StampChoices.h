#pragma once

#include <QStringList>

// The fixed choices of the stamp's options, in list order (index 0 first), as values: the
// window's lists hold them (the list named beside each), the command line accepts them by name,
// the engine passes them on and the stored settings name them by index (the file-date layout by
// its text). The values are English and never change with the language; the window shows each
// as shownText(value).
namespace StampChoices {

QStringList positions();       // positionBox: "Top" .. "Center", 11 entries
QStringList fonts();           // fontBox: the 14 standard PDF fonts
QStringList fontSizes();       // fontSizeBox: "8" .. "72"
QStringList fileDates();       // fileDateBox: created, modified, accessed
QStringList fileDateLayouts(); // fileDateLayoutBox: the four layouts of a file date

// The text a list shows for one of the values above, in the user's language (the value itself
// where it has no translation, as font names and sizes).
QString shownText(const QString& value);

} // namespace StampChoices
