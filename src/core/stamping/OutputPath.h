#pragma once

#include "core/stamping/StampSettings.h"

#include <QString>

// Where the stamped copy of a file goes.

// The stamped name of a file name: "_Stamped" before its extension, which is what follows the
// last dot when that dot is not the name's first character. "a.b.pdf" gives "a.b_Stamped.pdf";
// a name without an extension ("noext", ".profile") gets "_Stamped" at its end.
QString stampedFileName(const QString& fileName, const QString& mark = QStringLiteral("_Stamped"));

// What a result's name carries after its source's stem: "_Stamped", or "_Unstamped" for a run
// that takes stamps off.
QString resultMark(const StampSettings& settings);

// The output path for `inputPath`: the stamped name (stampedFileName of the input's file name;
// a dot in a folder name never counts) in the chosen output folder, or beside the input with
// SourceFolder. Doubled separators from a folder that ends in one are collapsed, so a root
// folder gives a single separator ("/" and "a.pdf" give "/a_Stamped.pdf"; on Windows "D:\"
// gives "D:\a_Stamped.pdf" and "\\srv\docs\a.pdf" gives "\\srv\docs\a_Stamped.pdf").
// Separators are made native first. Empty when no output path can be made: the input names no
// file (it ends in a separator) or the chosen output folder is empty. An input without a folder
// part, with SourceFolder, gives the stamped name alone (beside it, in the same folder).
QString stampedOutputPath(const QString& inputPath, const StampSettings& settings);

// `outputPath` with " (N)" before the extension of its file name: "/out/a_Stamped.pdf" and 2
// give "/out/a_Stamped (2).pdf"; a name without an extension gets it at its end.
QString numberedOutputPath(const QString& outputPath, int number);
