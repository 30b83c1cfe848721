#pragma once

#include <QString>

// Fixed facts about the product, set once by the build.
namespace ui {

QString productName();      // "Velatrix"
QString applicationTitle(); // caption of message boxes that give no title of their own
QString supportAddress();   // the support mailbox named in error reports
QString contactPage();      // the contact page named in the help note

// The application title made from a product name: the last blank and everything after it go,
// repeatedly while the result is longer than 40 characters (the first cut always happens). A
// name without a blank stays whole; a single word longer than 40 characters is cut to 40.
QString applicationTitleFor(const QString& name);

// Makes applicationTitleFor(productName()) the application title: the caption of untitled
// message boxes and the name the desktop shows for the program; and names the installed menu
// entry (example.velatrix.Velatrix.desktop) as the program's.
void setApplicationTitle();

// The folder holding the program's own data files (the example PDFs in "Samples", the pointers
// "drag.ico" and "HAND-M.CUR", the optional skin): `programFolder` itself when any of them lies
// there, as in a build tree; otherwise "share/velatrix" beside the installed program's "bin"
// folder when that exists; otherwise `programFolder`.
QString programDataFolder(const QString& programFolder);
// The same for the folder of the running program.
QString programDataFolder();

} // namespace ui
