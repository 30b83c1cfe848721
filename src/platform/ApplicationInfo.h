#pragma once

#include <QString>

// Fixed facts about the product, set once by the build.
namespace platform {

QString productName();      // "Velatrix"
QString applicationTitle(); // caption of message boxes that give no title of their own
QString supportAddress();   // the support mailbox named in error reports
QString contactPage();      // the contact page named in the help note

} // namespace platform
