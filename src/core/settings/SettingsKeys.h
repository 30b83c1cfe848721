#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// Every key of the settings store, once: what it means, the name it is stored under (names that
// earlier versions wrote and users' settings files hold, so they never change), the form of its
// stored text and the default a missing key reads as. Callers name keys by meaning and read and
// write them through the functions below, so a key's name and default live here and nowhere
// else.
namespace settings {

enum class Key {
    StampDateChosen,          // "Stamp Date:" selected
    StampTimeChosen,          // "Stamp Time:" selected
    StampDateTimeChosen,      // "Stamp Date & Time:" selected
    StampCustomTextChosen,    // "Stamp With Your Custom Text:" selected
    StampFilePropertyChosen,  // "Stamp With File Property:" selected
    SaveToFolderChosen,       // "Save results to this folder:" selected
    SaveBesideOriginalChosen, // "Save results in folder of original file" selected
    ShowMilliseconds,         // the "Show Milliseconds" box, 0 or 1
    FileDateLayout,           // the file-date layout, by its text
    FontIndex,                // the font, by its list index
    FileDateIndex,            // created, modified or accessed, by its list index
    FontSize,                 // the font size as typed
    PositionIndex,            // the stamp position, by its list index
    ColorValue,               // the stamp colour
    OutputFolder,             // the chosen output folder
    StampTime,                // the time box of a time stamp
    DateTimeTime,             // the time box of a date-and-time stamp
    StampDate,                // the date picker of a date stamp, as yyyy-MM-dd; empty: today
    DateTimeDate,             // the date picker of a date-and-time stamp, likewise
    CustomText,               // the custom text
    SaveMode,                 // 1: to the chosen folder; anything else: beside the original
    SampleFiles,              // the scrambled list of the example files
    FolderScanExtension,      // the extension "Add All PDF In Folder" asked for last
    LastScanFolder,           // the folder "Add All PDF In Folder" scanned last
    LastOutputFolderPick,     // the folder last picked with "..." for the output folder
    // More Options; a store without them behaves as the window always did.
    Pages,            // the pages to stamp, as the tool's -pages text
    OpacityPercent,   // 1 to 100
    Angle,            // degrees; empty: the position's own angle
    Underneath,       // the stamp is drawn under the page's content
    EdgeDistance,     // points from the edge for edge and corner positions
    EdgeDistanceUnit, // "pt" or "mm": how More Options shows the distance
    BatesPrefix,      // the text before %Bates that the Bates preset puts in the custom text
    BatesStart,       // the first Bates number of a run
    BatesDigits,      // Bates numbers are padded with zeros to this many digits
    ExistingResult,   // "Replace", "Skip" or "Number"
    KeepModifiedTime, // the result gets the source's modified time
    ParallelJobs,     // tool processes at once; 0: one per processor core
    // Results go under the output folder at their sources' paths below the folders they were
    // found in.
    KeepFolderStructure,
    ResultNamePattern, // the result's name without its extension, with fields in braces
    WindowGeometry,    // the main window's size, place and state, as Qt's saved geometry in base64
    PreviewDocked,     // the preview sits beside the controls (else in a window of its own)
    LastPreset,        // the preset chosen last in the window (presets live in their own group)
    // The picture stamped in place of the text; a store without these stamps the text.
    StampImageChosen, // "Stamp With An Image:" checked
    StampImage,       // the picture's path, kept while the box is unchecked
    StampImagePage,   // the page of a PDF picture, from 1
    StampImageSizing, // "Own", "Scale", "Width" or "Height"
    StampImageSize,   // the scale, or the width or height in points
    // The stamps after the window's own, one line each in the stamp file format; empty: none.
    StampList,
};

// The form of a key's stored text.
enum class Conversion {
    Flag,        // "True" / "False"
    CheckState,  // "0" / "1"
    ListIndex,   // decimal list index
    ItemText,    // a list item's text
    Text,        // any text, as typed
    Number,      // decimal number
    ColourValue, // decimal 32-bit colour value: red in the low byte, then green, then blue
    FolderPath,  // a folder path
    Scrambled,   // the scrambled sample-file list
};

struct KeyInfo {
    Key key;
    QString storedName;
    Conversion conversion;
    QVariant defaultValue;                  // what a missing key reads as
    QString (*computedDefault)() = nullptr; // a default found at read time, instead of the above
};

// The whole table, one row per Key, in the order of the enum.
const std::vector<KeyInfo>& keyTable();
const KeyInfo& keyInfo(Key key);

// The name `key` is stored under.
QString storedName(Key key);

// The default of `key` (computed ones are computed now).
QVariant defaultOf(Key key);

// The stored text of `key`, or its default as text.
QString read(Key key);
// Stores `text` under `key`.
void write(Key key, const QString& text);

// Typed reads and writes. Each read throws ui::StepError naming the stored name and
// the text when the text does not have the key's form; a key of another form is a
// programming error (also StepError).
bool readFlag(Key key);              // Flag
void writeFlag(Key key, bool value); // Flag
int readWholeNumber(Key key);        // ListIndex, CheckState
void writeWholeNumber(Key key, int value);
qint32 readColourValue(Key key); // ColourValue
double readNumber(Key key);      // Number

// The default output folder, followed by a separator: the desktop folder when it exists, the
// home folder otherwise (a new account may have no desktop folder at all).
QString defaultOutputFolder();

// Conversions of stored texts. Each throws ui::StepError naming the key and the text
// when the text does not have the form asked for.
int toWholeNumber(const QString& name, const QString& text);    // rounded, halves to even
qint32 toColourValue(const QString& name, const QString& text); // 32-bit whole number
double toNumber(const QString& name, const QString& text);
bool toFlag(const QString& name, const QString& text); // "True"/"False" any case, or a number
QString flagText(bool value);                          // "True" / "False"

} // namespace settings
