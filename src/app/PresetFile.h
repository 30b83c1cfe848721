#pragma once

#include "core/settings/Presets.h"
#include "core/stamping/StampList.h"
#include "core/stamping/StampSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// A preset as a file, to hand to someone or to keep beside a script: the stamp file format,
// UTF-8 text where blank lines and lines beginning with "#" are ignored, the first other line
// may be "velatrix-stamps 1", and
//   - the stamp is one line of the PDF tool's own options, as the program passes them:
//       -add-text 'Paid %Page' -topright 20 -font Helvetica -font-size 12 -color '1 0 0'
//     (with -pages, -opacity, -rotate, -underneath, -bates, -bates-digits where set), or a
//     picture: -add-image FILE [-stamp-page N] [-scale F | -width W | -height H] ...;
//   - each further stamp line is a stamp of the stamp list, drawn after the first;
//   - lines beginning with "--" hold the batch's options (`velatrix --stamp`'s long options):
//     the stamp kind when it is not the text (--date, --time, --date-time, --file-date ...
//     --layout ...), the exact colour, the distance from the edge, and where
//     the results go (--output-folder or --beside-source, --existing, --keep-structure, ...).
// Words are quoted as a POSIX shell quotes them (single quotes, double quotes, backslash).
// Reading starts from the defaults, so a file that names only some choices gives the defaults
// for the rest.

// The file's text for a preset's values.
QString presetFileText(const QString& name, const presets::Values& values);

struct PresetFileRead {
    presets::Values values; // every preset key, when error is empty
    QString error;          // "line 3: reason"
};

// Reads a preset file's text; relative picture paths in it are taken relative to `folder` (the
// file's folder), or left as they are without one.
PresetFileRead readPresetText(const QString& text, const QString& folder = QString());

// Reads the preset file at `path`; the error then names the file.
PresetFileRead readPresetFile(const QString& path);

// One stamp line as the stamp it describes (its text or picture, position, font, size, colour,
// pages, opacity, angle, layer); the reason, with nothing, when the line is not a stamp this
// program reads.
std::optional<StampSettings> stampFromLine(const QString& line, QString* error);

// The stamp line of `stamp`: the tool's options for it, as stampFromLine() reads them back.
QString stampLineOf(const StampSettings& stamp);

// `word` quoted for such a line: as it is when it needs no quotes, else in single quotes.
QString shellQuoted(const QString& word);
