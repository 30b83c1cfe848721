#pragma once

#include "core/stamping/StampSettings.h"

#include <QString>

#include <optional>

// The checks a stamp run makes before its first file, written once for the window, the batch
// and the preview: settings that would fail every file, or stamp nothing anyone can see, stop
// the run before anything is written.

// The box a failed check puts the focus into.
enum class CheckedBox { StampTime, DateTimeTime, FontSize, CustomText };

struct RunProblem {
    enum class Kind {
        NoStampKind,         // no kind of stamp is chosen
        StampTime,           // the time of a time stamp is not a time
        DateTimeTime,        // the time of a date-and-time stamp is not a time
        FontSize,            // the tool would refuse the font size
        NothingVisible,      // the text would stamp nothing visible
        NoOutputFolder,      // results go to a chosen folder, and none is chosen
        MissingOutputFolder, // the chosen output folder does not exist
        ResultNamePattern,   // the result name pattern cannot name files
        Picture, // a picture to stamp (or of the stamp list) is missing, unreadable or of no known
                 // kind
    };
    Kind kind;
    QString message; // as the user is told it
    std::optional<CheckedBox> box;
};

// The first reason `settings` cannot start a run, in the order the window checks: the output
// folder, the result name pattern, the pictures (the one in place of the text, which leaves
// nothing of the text to check, and those of the stamp list), the kind of stamp, the times, the
// font size, then whether anything visible would be stamped. Nothing when a run may start.
std::optional<RunProblem> problemBeforeRun(const StampSettings& settings);

// The same checks without the output folder: what the preview, which writes into a folder of
// its own, needs.
std::optional<RunProblem> stampProblem(const StampSettings& settings);

// Why the file at `path` cannot be stamped as a picture (it is missing, not a file, cannot be
// read, or is not a PNG, JPEG, SVG or PDF file by its content), naming the file; empty when it
// can.
QString pictureProblem(const QString& path);

// True when `text`, as the tool would draw it, shows nothing: empty, or only blanks, line
// breaks (also written as the two characters \n), control and invisible format characters.
bool showsNothing(const QString& text);

// A font size the PDF tool takes: a number of points in the range of the option table's font
// size row ("36", "7.5", "7,5"), blanks at its ends ignored.
bool isUsableFontSize(const QString& text);
// Why a font size cannot be used, as the user is told it; empty for a usable size.
QString fontSizeProblem(const QString& text);

// The message of a time box that holds no time, naming what to type.
QString stampTimeMessage();
