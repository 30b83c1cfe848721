#pragma once

#include <QString>

// Fixed facts about the product, set once by the build.
namespace platform {

QString productName();      // "Velatrix"
QString applicationTitle(); // caption of message boxes that give no title of their own
QString supportAddress();   // the support mailbox named in error reports
QString contactPage();      // the contact page named in the help note

// The application title made from a product name: the last blank and everything after it go,
// repeatedly while the result is longer than 40 characters (the first cut always happens). A
// name without a blank stays whole; a single word longer than 40 characters is cut to 40.
QString applicationTitleFor(const QString& name);

// Makes applicationTitleFor(productName()) the application title: the caption of untitled
// message boxes and the name the desktop shows for the program.
void setApplicationTitle();

} // namespace platform
