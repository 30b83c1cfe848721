#pragma once

#include <QStringList>

// The fixed contents of the window's lists, in list order (index 0 first).
namespace FixedLists {

QStringList positions();       // positionBox: "Top" .. "Center", 11 entries
QStringList fonts();           // fontBox: the 14 standard PDF fonts
QStringList fontSizes();       // fontSizeBox: "8" .. "72"
QStringList fileDates();       // fileDateBox: created, modified, accessed
QStringList fileDateLayouts(); // fileDateLayoutBox: the four layouts of a file date

} // namespace FixedLists
