/*
 * Holds the key table, which gives each settings::Key its stored name, stored form and default,
 * and builds every read and write of the store on it. keyInfo finds a row by using the enum's
 * value as an index and checks that the row's key matches, so the table must stay in enum order.
 * read fills a missing key with its default, which is computed at read time for the output folder.
 * The typed readers first check the key's form with keyOfForm, then convert the text with the to*
 * functions. Those functions throw ui::StepError with a translated message naming the stored name
 * and the text. Numbers are parsed in the C locale, so stored texts use '.' as the decimal point
 * whatever the user's locale.
 */
#include "core/settings/SettingsKeys.h"

#include "core/settings/SettingsStore.h"
#include "core/ui/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace settings {
namespace {

// The window shows these in the user's language; the batch installs no translation.
QString translated(const char* text) {
    // QCoreApplication::translate returns `text` itself when no translator is installed, so the
    // batch gets the English source texts.
    return QCoreApplication::translate("SettingsKeys", text);
}

// `what` is a text marked for translation in the "SettingsKeys" context.
QString notA(const QString& name, const QString& text, const char* what) {
    // QT_TRANSLATE_NOOP only marks the literal for extraction; translated() does the lookup.
    // arg(text, name, ...) fills %1, %2 and %3 in that order.
    return translated(QT_TRANSLATE_NOOP("SettingsKeys",
                                        "The stored value \"%1\" of the setting \"%2\" is not %3."))
        .arg(text, name, translated(what));
}

// A decimal number in the C locale, blanks around it allowed.
bool parseNumber(const QString& text, double& value) {
    bool ok = false;
    // `ok` comes back false for empty or non-numeric text, and trimming first lets blanks surround
    // the number.
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    // isfinite turns away an infinite or NaN result that the conversion reports as valid.
    return ok && std::isfinite(value);
}

qint64 toWholeInRange(const QString& name, const QString& text, qint64 low, qint64 high) {
    double value = 0;
    if (!parseNumber(text, value))
        throw ui::StepError(notA(name, text, QT_TRANSLATE_NOOP("SettingsKeys", "a whole number")));
    // "2.5" reads as 2 and "3.5" as 4.
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    // The range is checked on the rounded value, so the cast below always fits: with int bounds,
    // "2147483647.4" rounds to 2147483647 and passes, while "2147483648" is refused.
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        throw ui::StepError(
            notA(name, text, QT_TRANSLATE_NOOP("SettingsKeys", "a number in range")));
    return static_cast<qint64>(rounded);
}

} // namespace

const std::vector<KeyInfo>& keyTable() {
    using C = Conversion;
    // The table is a function-local static, built once on first use. Its rows must follow Key's
    // order because keyInfo indexes by the enum value. OutputFolder's default is empty here and
    // comes from defaultOutputFolder at each read. ColorValue's default of 255 sets only the low
    // byte, which is red.
    static const std::vector<KeyInfo> table = {
        {Key::StampDateChosen, QStringLiteral("Option3"), C::Flag, true},
        {Key::StampTimeChosen, QStringLiteral("Option4"), C::Flag, false},
        {Key::StampDateTimeChosen, QStringLiteral("Option5"), C::Flag, false},
        {Key::StampCustomTextChosen, QStringLiteral("Option6"), C::Flag, false},
        {Key::StampFilePropertyChosen, QStringLiteral("Option7"), C::Flag, false},
        {Key::SaveToFolderChosen, QStringLiteral("Option8"), C::Flag, true},
        {Key::SaveBesideOriginalChosen, QStringLiteral("Option9"), C::Flag, false},
        {Key::ShowMilliseconds, QStringLiteral("Check1"), C::CheckState, 0},
        // Differs from the first layout's text in one letter's case only; matching ignores case.
        {Key::FileDateLayout, QStringLiteral("Combo1"), C::ItemText,
         QStringLiteral("Timestamp and Datestamp")},
        {Key::FontIndex, QStringLiteral("Combo3"), C::ListIndex, 0},
        {Key::FileDateIndex, QStringLiteral("Combo5"), C::ListIndex, 0},
        {Key::FontSize, QStringLiteral("Size"), C::Text, QStringLiteral("36")},
        {Key::PositionIndex, QStringLiteral("Position"), C::ListIndex, 0},
        {Key::ColorValue, QStringLiteral("Color"), C::ColourValue, 255},
        {Key::OutputFolder, QStringLiteral("Output Folder"), C::FolderPath, QVariant(),
         &defaultOutputFolder},
        {Key::StampTime, QStringLiteral("Stamp Time 1"), C::Text, QString()},
        {Key::DateTimeTime, QStringLiteral("Stamp Time 2"), C::Text, QString()},
        {Key::StampDate, QStringLiteral("Stamp Date 1"), C::Text, QString()},
        {Key::DateTimeDate, QStringLiteral("Stamp Date 2"), C::Text, QString()},
        {Key::CustomText, QStringLiteral("Text5"), C::Text, QString()},
        {Key::SaveMode, QStringLiteral("Background Type"), C::Number, 1},
        {Key::SampleFiles, QStringLiteral("Snapshot"), C::Scrambled, QString()},
        {Key::FolderScanExtension, QStringLiteral("Extension"), C::Text, QStringLiteral("pdf")},
        {Key::LastScanFolder, QStringLiteral("LastFolder"), C::FolderPath, QString()},
        {Key::LastOutputFolderPick, QStringLiteral("LastFolderDot"), C::FolderPath, QString()},
        {Key::Pages, QStringLiteral("Pages"), C::Text, QStringLiteral("all")},
        {Key::OpacityPercent, QStringLiteral("Opacity"), C::Number, 100},
        {Key::Angle, QStringLiteral("Angle"), C::Text, QString()},
        {Key::Underneath, QStringLiteral("Underneath"), C::Flag, false},
        {Key::EdgeDistance, QStringLiteral("Edge Distance"), C::Number, 50},
        {Key::EdgeDistanceUnit, QStringLiteral("Edge Distance Unit"), C::Text,
         QStringLiteral("pt")},
        {Key::BatesPrefix, QStringLiteral("Bates Prefix"), C::Text, QString()},
        {Key::BatesStart, QStringLiteral("Bates Start"), C::Number, 1},
        {Key::BatesDigits, QStringLiteral("Bates Digits"), C::Number, 0},
        {Key::ExistingResult, QStringLiteral("Existing Result"), C::Text,
         QStringLiteral("Replace")},
        {Key::KeepModifiedTime, QStringLiteral("Keep Modified Time"), C::Flag, false},
        {Key::ParallelJobs, QStringLiteral("Parallel Jobs"), C::Number, 0},
        {Key::KeepFolderStructure, QStringLiteral("Keep Folder Structure"), C::Flag, false},
        {Key::ResultNamePattern, QStringLiteral("Result Name Pattern"), C::Text,
         QStringLiteral("{name}_Stamped")},
        {Key::WindowGeometry, QStringLiteral("Window Geometry"), C::Text, QString()},
        {Key::PreviewDocked, QStringLiteral("Preview Docked"), C::Flag, true},
        {Key::LastPreset, QStringLiteral("Last Preset"), C::Text, QString()},
        {Key::StampImageChosen, QStringLiteral("Stamp With Image"), C::Flag, false},
        {Key::StampImage, QStringLiteral("Stamp Image"), C::Text, QString()},
        {Key::StampImagePage, QStringLiteral("Stamp Image Page"), C::Number, 1},
        {Key::StampImageSizing, QStringLiteral("Stamp Image Sizing"), C::Text,
         QStringLiteral("Own")},
        {Key::StampImageSize, QStringLiteral("Stamp Image Size"), C::Number, 1},
        {Key::StampList, QStringLiteral("Stamp List"), C::Text, QString()},
    };
    return table;
}

const KeyInfo& keyInfo(Key key) {
    const auto& table = keyTable();
    const auto row = static_cast<std::size_t>(key);
    // Both tests are needed: a key past the end, or a row out of order, throws instead of
    // returning another key's row.
    if (row >= table.size() || table[row].key != key)
        throw ui::StepError(
            translated(
                QT_TRANSLATE_NOOP("SettingsKeys", "Setting %1 is missing from the key table."))
                .arg(static_cast<int>(key)));
    return table[row];
}

QString storedName(Key key) {
    return keyInfo(key).storedName;
}

QVariant defaultOf(Key key) {
    const KeyInfo& info = keyInfo(key);
    // A computed default is recomputed on every call, so a desktop folder created or removed later
    // is noticed.
    return info.computedDefault ? QVariant(info.computedDefault()) : info.defaultValue;
}

QString read(Key key) {
    return readSetting(storedName(key), defaultOf(key));
}

void write(Key key, const QString& text) {
    writeSetting(storedName(key), text);
}

namespace {

const KeyInfo& keyOfForm(Key key, std::initializer_list<Conversion> forms) {
    const KeyInfo& info = keyInfo(key);
    // The key passes if its conversion is any one of `forms`. readNumber on a Flag key, for
    // example, throws the message below.
    for (Conversion form : forms) {
        if (info.conversion == form)
            return info;
    }
    throw ui::StepError(
        translated(
            QT_TRANSLATE_NOOP("SettingsKeys", "The setting \"%1\" is not stored in this form."))
            .arg(info.storedName));
}

} // namespace

bool readFlag(Key key) {
    const KeyInfo& info = keyOfForm(key, {Conversion::Flag});
    return toFlag(info.storedName, read(key));
}

void writeFlag(Key key, bool value) {
    // This call is made only for its check, so a key of the wrong form throws before anything is
    // written.
    keyOfForm(key, {Conversion::Flag});
    write(key, flagText(value));
}

int readWholeNumber(Key key) {
    const KeyInfo& info = keyOfForm(key, {Conversion::ListIndex, Conversion::CheckState});
    return toWholeNumber(info.storedName, read(key));
}

void writeWholeNumber(Key key, int value) {
    // Like writeFlag, the form is checked before the value is stored.
    keyOfForm(key, {Conversion::ListIndex, Conversion::CheckState});
    write(key, QString::number(value));
}

qint32 readColourValue(Key key) {
    const KeyInfo& info = keyOfForm(key, {Conversion::ColourValue});
    return toColourValue(info.storedName, read(key));
}

double readNumber(Key key) {
    const KeyInfo& info = keyOfForm(key, {Conversion::Number});
    return toNumber(info.storedName, read(key));
}

QString defaultOutputFolder() {
    // writableLocation may return an empty string or a folder that does not exist, and both fall
    // back to the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString path = QDir::toNativeSeparators(folder);
    // Adding the separator lets callers append a file name directly.
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

int toWholeNumber(const QString& name, const QString& text) {
    // With int's bounds, a stored number outside int is refused with the range message instead of
    // wrapping on the cast.
    return static_cast<int>(toWholeInRange(name, text, std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max()));
}

qint32 toColourValue(const QString& name, const QString& text) {
    // The range is qint32's, so any text whose rounded value fits signed 32 bits is accepted,
    // negative values included.
    return static_cast<qint32>(toWholeInRange(name, text, std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max()));
}

double toNumber(const QString& name, const QString& text) {
    double value = 0;
    if (!parseNumber(text, value))
        throw ui::StepError(notA(name, text, QT_TRANSLATE_NOOP("SettingsKeys", "a number")));
    return value;
}

bool toFlag(const QString& name, const QString& text) {
    const QString t = text.trimmed();
    // Word texts match in any letter case after trimming. A number counts as true unless it is
    // zero: "0" reads false, and "1" or "-2.5" read true, so CheckState-style texts are also
    // taken.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    double value = 0;
    if (parseNumber(t, value))
        return value != 0;
    // The message quotes the text as stored, with its blanks.
    throw ui::StepError(notA(name, text, QT_TRANSLATE_NOOP("SettingsKeys", "True or False")));
}

QString flagText(bool value) {
    // writeFlag writes only these two spellings, both of which toFlag reads back.
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace settings
