#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// Every key of the settings store, once, with the form of its stored text and the default that
// readers pass to ReadSetting. Callers name keys through the constants below and read them with
// readKey(), so a key's default lives here and nowhere else.
namespace settings {

namespace key {
inline const QString Option3 = QStringLiteral("Option3");
inline const QString Option4 = QStringLiteral("Option4");
inline const QString Option5 = QStringLiteral("Option5");
inline const QString Option6 = QStringLiteral("Option6");
inline const QString Option7 = QStringLiteral("Option7");
inline const QString Option8 = QStringLiteral("Option8");
inline const QString Option9 = QStringLiteral("Option9");
inline const QString Check1 = QStringLiteral("Check1");
inline const QString Combo1 = QStringLiteral("Combo1");
inline const QString Combo3 = QStringLiteral("Combo3");
inline const QString Combo5 = QStringLiteral("Combo5");
inline const QString Size = QStringLiteral("Size");
inline const QString Position = QStringLiteral("Position");
inline const QString Color = QStringLiteral("Color");
inline const QString OutputFolder = QStringLiteral("Output Folder");
inline const QString StampTime1 = QStringLiteral("Stamp Time 1");
inline const QString StampTime2 = QStringLiteral("Stamp Time 2");
inline const QString Text5 = QStringLiteral("Text5");
inline const QString BackgroundType = QStringLiteral("Background Type");
inline const QString Snapshot = QStringLiteral("Snapshot");
inline const QString Extension = QStringLiteral("Extension");
inline const QString LastFolder = QStringLiteral("LastFolder");
inline const QString LastFolderDot = QStringLiteral("LastFolderDot");
} // namespace key

enum class ValueForm {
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
    QString name;
    ValueForm form;
    QVariant defaultValue;                  // what a missing key reads as
    QString (*computedDefault)() = nullptr; // a default found at read time, instead of the above
};

// The whole table, in a fixed order.
const std::vector<KeyInfo>& keyTable();

// The default of `name` (computed ones are computed now). An unknown key is a programming error.
QVariant defaultOf(const QString& name);

// ReadSetting(name, defaultOf(name)).
QString readKey(const QString& name);

// The default output folder, followed by a separator: the desktop folder when it exists, the
// home folder otherwise (a new account may have no desktop folder at all).
QString defaultOutputFolder();

// Conversions of stored texts. Each throws platform::StepError naming the key and the text
// when the text does not have the form asked for.
int toWholeNumber(const QString& name, const QString& text);    // rounded, halves to even
qint32 toColourValue(const QString& name, const QString& text); // 32-bit whole number
double toNumber(const QString& name, const QString& text);
bool toFlag(const QString& name, const QString& text); // "True"/"False" any case, or a number
QString flagText(bool value);                          // "True" / "False"

} // namespace settings
