#pragma once

#include "core/stamping/StampSettings.h"

#include <QString>
#include <QStringList>

// The PDF tool's command line for one file.

// The position option's keyword from the position's shown name: every blank removed, then
// lower-cased, then trimmed. "Top Left" gives "topleft", "Reverse-Diagonal" gives
// "reverse-diagonal".
QString positionKeyword(const QString& positionName);

// The tool's arguments for one file, each one list element that the tool receives unchanged
// (no shell, no quoting, no re-parsing: quotes, blanks at the ends and line breaks in the stamp
// text, the font name or the paths reach the tool as they are). In order:
//   -add-text TEXT -KEYWORD [50] -font FONT -font-size SIZE -color "R G B" [MORE] INPUT -o OUTPUT
// where 50, the offset from the named edge or corner (the edge distance, 50 points unless
// changed), follows only positions with an index below 8 (the eight edge and corner
// positions), and the size is passed as shown, unchecked. MORE holds -pages, -opacity, -rotate,
// -underneath, -id-from-input while SOURCE_DATE_EPOCH is set and, for a text with %Bates, -bates
// and -bates-digits, each only when it differs
// from the default, and -stamps FILE for a stamp file; with the defaults the arguments are
// exactly the first form. With a picture,
//   -add-image FILE [-stamp-page N] [-scale F | -width W | -height H]
// takes the place of -add-text TEXT (-stamp-page for a page after the first of a PDF), and the
// text's -font, -font-size and -color are left out.
QStringList toolArguments(const QString& stampText, const StampSettings& settings,
                          const QString& inputPath, const QString& outputPath);

// The tool's arguments for taking this program's stamps off one file:
//   -remove-stamps [-id-from-input] INPUT -o OUTPUT
// (-id-from-input while SOURCE_DATE_EPOCH is set).
QStringList removalArguments(const QString& inputPath, const QString& outputPath);

// The same arguments as one line of text, for logs and the command-line display:
//   ` -add-text "TEXT"  -topleft 50  -font "Helvetica"  -font-size 36  -color "1 0 0" "IN" -o
//   "OUT"`
// (a leading blank, two blanks before each option after the text). Nothing inside the double
// quotes is escaped, so a text holding a double quote does not read back as one piece: the
// line is for people to read; the tool gets toolArguments().
QString toolArgumentText(const QString& stampText, const StampSettings& settings,
                         const QString& inputPath, const QString& outputPath);
