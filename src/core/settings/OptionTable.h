#pragma once

#include "core/settings/SettingsKeys.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

// Every stamp option a user sets by value, once: the setting it is stored under, its name on
// the command line, the form and range of its value, and the text --help shows for it. The
// command line's parser, the More Options dialog's controls, the reading of the store and the
// checks before a run all take ranges and messages from here, so an option's range is written
// in one place and the front ends cannot disagree about it. Stored names and defaults stay in
// the key table (SettingsKeys.h); a row names its key.
namespace settings {

enum class Option {
    FontSize,            // the font size in points
    Pages,               // the pages to stamp
    Opacity,             // the stamp's opacity in percent
    Angle,               // the stamp's angle in degrees
    EdgeDistance,        // the distance from the page's edge in points
    Underneath,          // the stamp is drawn under the page's content
    BatesStart,          // the first Bates number of a run
    BatesDigits,         // Bates numbers are padded with zeros to this many digits
    ExistingResult,      // what a run does when a result of that name exists already
    KeepFolderStructure, // results keep the folders below the folder their source came from
    KeepModifiedTime,    // a result gets its source's modified time
    ParallelJobs,        // files stamped at once
    ResultName,          // the pattern a result's name is made from
};

// The form of an option's value.
enum class ValueForm {
    Switch,      // no value: the option turns its setting on
    WholeNumber, // a whole number within the range
    Number,      // a decimal number within the range ("." or "," before the fraction)
    PageList,    // the tool's pages text: all, first, last, odd, even or numbers and ranges
    Choice,      // one of the row's choices, in any letter case
    NamePattern, // a result name pattern (ResultName.h)
};

// What a number counts; it decides how a message names the value.
enum class Unit { None, Points, Percent, Degrees };

struct OptionInfo {
    Option option;
    Key key;                 // where the settings store keeps the option
    QString commandLineName; // "--opacity"
    QString valueName;       // the value as --help names it ("PERCENT"); empty for a switch
                             // and for a choice, whose choices name it
    ValueForm form;
    double low = 0;   // WholeNumber, Number: the smallest value taken
    double high = 0;  // WholeNumber, Number: the largest value taken
    int decimals = 0; // Number: the decimal places a control shows
    Unit unit = Unit::None;
    QStringList choices;     // Choice: the stored texts, in the order of the setting's enum
    QString help;            // what --help says; "{range}" stands for the range ("1 to 100")
    QString negation;        // Switch: the command-line form that turns the setting off ("--over")
    QString alias;           // another command-line name the option answers to
    bool lengthUnit = false; // Number in points: "pt" or "mm" may follow the number
};

// The whole table, one row per Option, in the order of the enum.
const std::vector<OptionInfo>& optionTable();
const OptionInfo& optionInfo(Option option);

// The row whose command-line name, alias or negation is `name` ("--opacity", "--over");
// nullptr for none.
const OptionInfo* optionNamed(const QString& name);

// True for WholeNumber and Number rows.
bool hasRange(Option option);

// `text` as the value of a WholeNumber or Number option, blanks at its ends ignored; nothing
// when it is not a number of the option's form or lies outside its range. A number is written
// in plain decimals ("12", "7.5", "7,5"): an exponent ("1e1") is refused everywhere, since the
// tool takes none. A row with a length unit takes "pt" or "mm" after the number and gives
// points.
std::optional<double> numberFrom(Option option, const QString& text);

// The index in the row's choices of `text` (any letter case, blanks at its ends ignored);
// nothing for another text.
std::optional<int> choiceFrom(Option option, const QString& text);

// The range as a user reads it: "1 to 100", "0.01 to 100000".
QString rangeText(Option option);

// What a value of the option must be, as a message ends: "a percentage from 1 to 100",
// "replace, skip or number".
QString expectedText(Option option);

// The option as --help writes it: "--opacity PERCENT", "--existing replace|skip|number",
// "--under, --over".
QString synopsis(Option option);

// The option's help text, its range filled in.
QString helpText(Option option);

// The default a store without the option reads as (the key table's).
QVariant defaultOf(Option option);

} // namespace settings
