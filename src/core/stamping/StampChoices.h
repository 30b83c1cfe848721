#pragma once

#include <QStringList>

// The fixed choices of the stamp's options, in list order (index 0 first): the window's lists
// show them (the list named beside each), the command line accepts them by name and the stored
// settings name them by index (the file-date layout by its text).
namespace StampChoices {

QStringList positions();       // positionBox: "Top" .. "Center", 11 entries
QStringList fonts();           // fontBox: the 14 standard PDF fonts
QStringList fontSizes();       // fontSizeBox: "8" .. "72"
QStringList fileDates();       // fileDateBox: created, modified, accessed
QStringList fileDateLayouts(); // fileDateLayoutBox: the four layouts of a file date

} // namespace StampChoices
