#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Every option that the stamping of one file uses. Each field is the current state of one
// control of the main window, except colorValue, which lives in the settings store.

enum class StampKind { Date, Time, DateAndTime, CustomText, FileProperty };
enum class OutputMode { ChosenFolder, SourceFolder };
// How a picture stamp is sized: at its own size, by a scale of it, or to a width or a height
// in points (the other side in proportion).
enum class ImageSizing { Own, Scale, Width, Height };
// What a run does when a result file of that name exists from before.
enum class ExistingResult { Replace, Skip, Number };

struct StampSettings {
    std::optional<StampKind> stampKind; // none when no stamp-kind button is set
    QDate stampDate;                    // for Date
    QString stampTime;                  // for Time, as typed
    QDate dateTimeDate;                 // date part for DateAndTime
    QString dateTimeTime;               // time part for DateAndTime, as typed
    QString customText;                 // for CustomText, verbatim
    int fileDateSource = 0;             // 0 created, 1 modified, 2 accessed
    QString fileDateLayout = QStringLiteral("Timestamp And Datestamp");
    int positionIndex = 0; // 0..10; indices 0 to 7 take an offset
    QString positionName = QStringLiteral("Top");
    QString fontName = QStringLiteral("Times-Roman");
    QString fontSize = QStringLiteral("36"); // as shown, unchecked
    qint32 colorValue = 255;                 // red in the low byte, then green, then blue
    OutputMode outputMode = OutputMode::ChosenFolder;
    QString outputFolder;
    bool showMilliseconds = false; // stored and restored only; no stamp uses it

    // Beyond the main window's controls: kept in the settings store (More Options, or the
    // command line). The defaults give exactly the stamp and the files the window always made.
    QString pages = QStringLiteral("all"); // the tool's -pages text
    int opacityPercent = 100;              // 1..100
    std::optional<double> angle;           // degrees counter-clockwise; none: the position's
    bool underneath = false;               // drawn before the page's content
    double edgeDistance = 50;              // points from the edge, for edge and corner positions
    int batesStart = 1;                    // the number %Bates shows on the first stamped page
    int batesDigits = 0;                   // zero-padded to this many digits; 0: no padding
    ExistingResult existingResult = ExistingResult::Replace;
    bool keepModifiedTime = false; // the result gets the source's modified time
    int jobs = 0;                  // tool processes at once; 0: one per processor core
    // Results go under the output folder at the source's path relative to the folder it was
    // found in, so same-named files from different folders never meet (only with
    // OutputMode::ChosenFolder).
    bool keepFolderStructure = false;
    // The run takes this program's stamps off the files instead of stamping them; results are
    // named "_Unstamped".
    bool removeStamps = false;
    // The result's name without its extension; fields in braces (ResultName.h).
    QString resultNamePattern = QStringLiteral("{name}_Stamped");
    // A picture stamped in place of the text (a PNG, JPEG or SVG file, or a page of a PDF
    // file); empty: the text. Set in More Options or on the command line.
    QString imageFile;
    int imagePage = 1; // the page of a PDF picture, from 1
    ImageSizing imageSizing = ImageSizing::Own;
    double imageSize = 1; // the scale, or the width or height in points
    // A stamp file (the tool's stamp list format) whose stamps are drawn after this stamp, in
    // the same pass; empty: none. Set by the command line, or by a run for stampList.
    QString stampsFile;
    // Further stamps drawn after this stamp in the same pass, each one line of the stamp file
    // format (the tool's options for one stamp); the run writes them into a stamp file of its
    // own. Set in More Options.
    QStringList stampList;
};

// Returns a fresh record on every call, with every field read at that moment. The stamp run
// reads it again for every file, so a change made during a run applies from the next file.
class StampSettingsProvider {
public:
    virtual ~StampSettingsProvider() = default;
    virtual StampSettings readStampSettings() const = 0;
};
