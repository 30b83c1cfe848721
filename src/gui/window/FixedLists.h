#pragma once

#include <QStringList>

// The fixed contents of the window's lists, in list order (index 0 first).
namespace FixedLists {

QStringList positions();       // Combo2: "Top" .. "Center", 11 entries
QStringList fonts();           // Combo3: the 14 standard PDF fonts
QStringList fontSizes();       // Combo4: "8" .. "72"
QStringList fileDates();       // Combo5: created, modified, accessed
QStringList fileDateLayouts(); // Combo1: the four layouts of a file date

} // namespace FixedLists
