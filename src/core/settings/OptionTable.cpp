/*
 * Holds the static table that describes each command-line option: its stored key, flag names,
 * value form, inclusive range, unit, choices and help. Everything else is derived from it: lookup
 * by option or by flag name, parsing of a value text into a checked number or choice index, and
 * the range, expected-value, synopsis and help texts used in messages and --help. Rows are reached
 * by using the enum value as an index, so the table's order must follow the Option enumeration.
 * Texts marked for translation are stored untranslated and translated only when a message is
 * built.
 */
#include "core/settings/OptionTable.h"

#include "core/ui/ErrorReport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace settings {
namespace {

// 72 points per inch over 25.4 millimetres per inch, about 2.835 points per millimetre.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

QString numberText(double value) {
    // The C locale always writes a dot, and 'g' with 15 significant digits prints the table bounds
    // without trailing zeros: 0.01, 100000, 999999999.
    return QLocale::c().toString(value, 'g', 15);
}

// The words of ranges and of what a value must be. The window shows them in the user's
// language; the command line installs no translation, so its messages stay as written here.
QString translated(const char* text) {
    // The context must be "OptionTable", the same as every QT_TRANSLATE_NOOP here, or the lookup
    // finds nothing.
    return QCoreApplication::translate("OptionTable", text);
}

// How a message names a value of the row's form and unit: "a percentage", "degrees".
QString quantity(const OptionInfo& row) {
    // The unit decides first; only a row without a unit falls back to its form.
    switch (row.unit) {
    case Unit::Points:
        return translated(QT_TRANSLATE_NOOP("OptionTable", "a number of points"));
    case Unit::Percent:
        return translated(QT_TRANSLATE_NOOP("OptionTable", "a percentage"));
    case Unit::Degrees:
        return translated(QT_TRANSLATE_NOOP("OptionTable", "degrees"));
    case Unit::None:
        break;
    }
    return row.form == ValueForm::WholeNumber
               ? translated(QT_TRANSLATE_NOOP("OptionTable", "a whole number"))
               : translated(QT_TRANSLATE_NOOP("OptionTable", "a number"));
}

// "a, b or c"
QString alternatives(const QStringList& names) {
    // Zero names give an empty text, and one name gives that name alone.
    if (names.size() < 2)
        return names.join(QString());
    // Example: replace, skip, number gives "replace, skip or number"; the last name is kept apart
    // for the "or".
    return translated(QT_TRANSLATE_NOOP("OptionTable", "%1 or %2"))
        .arg(names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.last());
}

// The forms a pages text takes, as --help and a refusal name them.
const char* const kPageListForms =
    QT_TRANSLATE_NOOP("OptionTable", "all, first, last, odd, even or a list such as 1,3-5,8-");

// Choices are stored as "Replace" and the like; messages and the synopsis show them in lower case,
// while choiceFrom accepts either case.
QStringList lowerCase(const QStringList& names) {
    QStringList lower;
    for (const QString& name : names)
        lower.append(name.toLower());
    return lower;
}

} // namespace

const std::vector<OptionInfo>& optionTable() {
    using F = ValueForm;
    // A function-local static is built once on first use, so pointers and references handed out by
    // optionNamed and optionInfo stay valid for the whole run. Rows must appear in the order of
    // the Option enumeration because optionInfo indexes by it.
    static const std::vector<OptionInfo> table = {
        // The tool takes sizes from 0.01 to 100000 points; anything else would fail every file.
        {Option::FontSize,
         Key::FontSize,
         QStringLiteral("--size"),
         QStringLiteral("N"),
         F::Number,
         0.01,
         100000,
         2,
         Unit::Points,
         {},
         QString::fromLatin1(QT_TRANSLATE_NOOP("OptionTable", "font size in points")),
         QString(),
         QString(),
         false},
        {Option::Pages,
         Key::Pages,
         QStringLiteral("--pages"),
         QStringLiteral("SPEC"),
         F::PageList,
         0,
         0,
         0,
         Unit::None,
         {},
         QString::fromLatin1(kPageListForms),
         QString(),
         QString(),
         false},
        // Whole percentages in the store and the dialog; the command line rounds a fraction.
        {Option::Opacity,
         Key::OpacityPercent,
         QStringLiteral("--opacity"),
         QStringLiteral("PERCENT"),
         F::Number,
         1,
         100,
         0,
         Unit::Percent,
         {},
         QString::fromLatin1(QT_TRANSLATE_NOOP("OptionTable", "{range}")),
         QString(),
         QString(),
         false},
        {Option::Angle,
         Key::Angle,
         QStringLiteral("--angle"),
         QStringLiteral("DEGREES"),
         F::Number,
         -360,
         360,
         1,
         Unit::Degrees,
         {},
         QString::fromLatin1(QT_TRANSLATE_NOOP("OptionTable", "{range}, counter-clockwise")),
         QString(),
         QString(),
         false},
        {Option::EdgeDistance,
         Key::EdgeDistance,
         QStringLiteral("--distance"),
         QStringLiteral("D[pt|mm]"),
         F::Number,
         0,
         10000,
         1,
         Unit::Points,
         {},
         QString::fromLatin1(QT_TRANSLATE_NOOP(
             "OptionTable", "{range} points (or millimetres: 10mm) from the page's\n"
                            "edge, for the edge and corner positions")),
         QString(),
         QStringLiteral("--edge-distance"),
         true},
        {Option::Underneath,
         Key::Underneath,
         QStringLiteral("--under"),
         QString(),
         F::Switch,
         0,
         0,
         0,
         Unit::None,
         {},
         QString::fromLatin1(
             QT_TRANSLATE_NOOP("OptionTable", "draw the stamp under the page's content")),
         QStringLiteral("--over"),
         QString(),
         false},
        {Option::BatesStart,
         Key::BatesStart,
         QStringLiteral("--bates-start"),
         QStringLiteral("N"),
         F::WholeNumber,
         0,
         999999999,
         0,
         Unit::None,
         {},
         QString::fromLatin1(QT_TRANSLATE_NOOP("OptionTable", "the first Bates number, {range}")),
         QString(),
         QString(),
         false},
        {Option::BatesDigits,
         Key::BatesDigits,
         QStringLiteral("--bates-digits"),
         QStringLiteral("D"),
         F::WholeNumber,
         0,
         12,
         0,
         Unit::None,
         {},
         QString::fromLatin1(QT_TRANSLATE_NOOP(
             "OptionTable", "Bates numbers padded with zeros to D digits, {range}")),
         QString(),
         QString(),
         false},
        {Option::ExistingResult,
         Key::ExistingResult,
         QStringLiteral("--existing"),
         QString(),
         F::Choice,
         0,
         0,
         0,
         Unit::None,
         {QStringLiteral("Replace"), QStringLiteral("Skip"), QStringLiteral("Number")},
         QString::fromLatin1(
             QT_TRANSLATE_NOOP("OptionTable", "when a result of that name exists already")),
         QString(),
         QString(),
         false},
        {Option::KeepFolderStructure,
         Key::KeepFolderStructure,
         QStringLiteral("--keep-structure"),
         QString(),
         F::Switch,
         0,
         0,
         0,
         Unit::None,
         {},
         QString::fromLatin1(QT_TRANSLATE_NOOP(
             "OptionTable", "with --output-folder: each result goes under it at its\n"
                            "source's path below the folder the source was found in")),
         QStringLiteral("--no-keep-structure"),
         QString(),
         false},
        {Option::KeepModifiedTime,
         Key::KeepModifiedTime,
         QStringLiteral("--keep-modified-time"),
         QString(),
         F::Switch,
         0,
         0,
         0,
         Unit::None,
         {},
         QString::fromLatin1(
             QT_TRANSLATE_NOOP("OptionTable", "give each result its source's modified time")),
         QStringLiteral("--no-keep-modified-time"),
         QString(),
         false},
        // The store's 0, one per processor core, is the default; the option takes a count.
        {Option::ParallelJobs,
         Key::ParallelJobs,
         QStringLiteral("--jobs"),
         QStringLiteral("N"),
         F::WholeNumber,
         1,
         64,
         0,
         Unit::None,
         {},
         QString::fromLatin1(QT_TRANSLATE_NOOP(
             "OptionTable", "stamp up to N files at once (default: one per core)")),
         QString(),
         QString(),
         false},
        {Option::ResultName,
         Key::ResultNamePattern,
         QStringLiteral("--name"),
         QStringLiteral("PATTERN"),
         F::NamePattern,
         0,
         0,
         0,
         Unit::None,
         {},
         QStringLiteral("the result's name before its extension (default {name}_Stamped),\n"
                        "from text and the fields {name} {ext} {date} {time} {n}\n"
                        "{bates-first} {bates-last} {folder}"),
         QString(),
         QString(),
         false},
    };
    return table;
}

const OptionInfo& optionInfo(Option option) {
    const auto& table = optionTable();
    // The enum value is the row index. Checking that the row holds that option catches a missing
    // row or a table whose order no longer matches, and reports it as a StepError naming the
    // number.
    const auto row = static_cast<std::size_t>(option);
    if (row >= table.size() || table[row].option != option)
        throw ui::StepError(
            translated(
                QT_TRANSLATE_NOOP("OptionTable", "Option %1 is missing from the option table."))
                .arg(static_cast<int>(option)));
    return table[row];
}

const OptionInfo* optionNamed(const QString& name) {
    for (const OptionInfo& row : optionTable()) {
        // Alias and negation are compared only when set, so an empty name cannot match an unused
        // field. A negation such as --over returns the same row as --under, and the caller tells
        // which one was given by comparing names.
        if (row.commandLineName == name || (!row.alias.isEmpty() && row.alias == name) ||
            (!row.negation.isEmpty() && row.negation == name))
            return &row;
    }
    return nullptr;
}

bool hasRange(Option option) {
    const ValueForm form = optionInfo(option).form;
    // Only the number forms use low and high; the other rows carry 0 there.
    return form == ValueForm::WholeNumber || form == ValueForm::Number;
}

std::optional<double> numberFrom(Option option, const QString& text) {
    const OptionInfo& row = optionInfo(option);
    bool ok = false;
    double value = 0;
    if (row.form == ValueForm::WholeNumber) {
        // A whole number must be an integer text: "12.5" or "12pt" fail toLongLong and are
        // refused.
        value = static_cast<double>(text.trimmed().toLongLong(&ok));
    } else if (row.form == ValueForm::Number) {
        QString number = text.trimmed();
        double scale = 1;
        // Only rows with a length unit take a suffix. Example: "10mm" sets scale to 72/25.4, chops
        // to "10" and gives about 28.35 points; "10pt" chops to "10" with scale 1.
        if (row.lengthUnit) {
            if (number.endsWith(QLatin1String("mm"), Qt::CaseInsensitive))
                scale = kPointsPerMillimetre;
            if (number.endsWith(QLatin1String("mm"), Qt::CaseInsensitive) ||
                number.endsWith(QLatin1String("pt"), Qt::CaseInsensitive))
                number = number.chopped(2).trimmed();
        }
        // A comma is taken as a decimal mark, so "1,5" reads as 1.5.
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        // The pattern allows only a sign, digits and one dot, refusing forms such as "1e3"; a text
        // that does not match leaves ok false and is refused below.
        static const QRegularExpression plainDecimal(
            QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
        if (plainDecimal.match(number).hasMatch())
            value = QLocale::c().toDouble(number, &ok) * scale;
    }
    // The range check is inclusive and comes after unit conversion: for --distance, "3600mm" is
    // about 10205 points and is refused even though 3600 lies in the range.
    if (!ok || !std::isfinite(value) || value < row.low || value > row.high)
        return std::nullopt;
    return value;
}

std::optional<int> choiceFrom(Option option, const QString& text) {
    const QStringList& choices = optionInfo(option).choices;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // The match is trimmed and ignores case; the result is the choice's index, so "skip" gives
        // 1 for --existing.
        if (text.trimmed().compare(choices[i], Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

QString rangeText(Option option) {
    const OptionInfo& row = optionInfo(option);
    // Example for --angle: "-360 to 360".
    return translated(QT_TRANSLATE_NOOP("OptionTable", "%1 to %2"))
        .arg(numberText(row.low), numberText(row.high));
}

QString expectedText(Option option) {
    const OptionInfo& row = optionInfo(option);
    switch (row.form) {
    case ValueForm::WholeNumber:
    case ValueForm::Number:
        // Example for --distance: "a number of points from 0 to 10000 (or a length with pt or
        // mm)".
        return row.lengthUnit
                   ? translated(
                         QT_TRANSLATE_NOOP("OptionTable", "%1 from %2 (or a length with pt or mm)"))
                         .arg(quantity(row), rangeText(option))
                   : translated(QT_TRANSLATE_NOOP("OptionTable", "%1 from %2"))
                         .arg(quantity(row), rangeText(option));
    case ValueForm::PageList:
        return translated(kPageListForms);
    case ValueForm::Choice:
        return alternatives(lowerCase(row.choices));
    case ValueForm::NamePattern:
        return QStringLiteral("a name pattern such as {name}_Stamped");
    case ValueForm::Switch:
        break;
    }
    // Switches take no value, so their expected text is empty.
    return QString();
}

QString synopsis(Option option) {
    const OptionInfo& row = optionInfo(option);
    // Examples: "--existing replace|skip|number", "--under, --over", "--size N", and the bare flag
    // name for a row with no value name.
    if (row.form == ValueForm::Choice)
        return row.commandLineName + QLatin1Char(' ') +
               lowerCase(row.choices).join(QLatin1Char('|'));
    if (row.form == ValueForm::Switch && !row.negation.isEmpty())
        return row.commandLineName + QStringLiteral(", ") + row.negation;
    if (row.valueName.isEmpty())
        return row.commandLineName;
    return row.commandLineName + QLatin1Char(' ') + row.valueName;
}

QString helpText(Option option) {
    // The help is stored untranslated and serves as its own translation key, so it is turned back
    // into bytes for the lookup.
    const QByteArray source = optionInfo(option).help.toUtf8();
    QString help = translated(source.constData());
    // {range} is filled in only for number forms: "the first Bates number, {range}" becomes "the
    // first Bates number, 0 to 999999999".
    if (hasRange(option))
        help.replace(QLatin1String("{range}"), rangeText(option));
    return help;
}

QVariant defaultOf(Option option) {
    // The default comes from the row's store key, not from the table.
    return defaultOf(optionInfo(option).key);
}

} // namespace settings
