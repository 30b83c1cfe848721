#include "core/settings/SettingsKeys.h"

#include "core/settings/SettingsStore.h"
#include "core/ui/ErrorReport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace settings {
namespace {

QString notA(const QString& name, const QString& text, const QString& what) {
    return QStringLiteral("The stored value \"%1\" of the setting \"%2\" is not %3.")
        .arg(text, name, what);
}

// A decimal number in the C locale, blanks around it allowed.
bool parseNumber(const QString& text, double& value) {
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

qint64 toWholeInRange(const QString& name, const QString& text, qint64 low, qint64 high) {
    double value = 0;
    if (!parseNumber(text, value))
        throw platform::StepError(notA(name, text, QStringLiteral("a whole number")));
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        throw platform::StepError(notA(name, text, QStringLiteral("a number in range")));
    return static_cast<qint64>(rounded);
}

} // namespace

const std::vector<KeyInfo>& keyTable() {
    using F = ValueForm;
    static const std::vector<KeyInfo> table = {
        {key::Option3, F::Flag, true},
        {key::Option4, F::Flag, false},
        {key::Option5, F::Flag, false},
        {key::Option6, F::Flag, false},
        {key::Option7, F::Flag, false},
        {key::Option8, F::Flag, true},
        {key::Option9, F::Flag, false},
        {key::Check1, F::CheckState, 0},
        // Differs from the first layout's text in one letter's case only; matching ignores case.
        {key::Combo1, F::ItemText, QStringLiteral("Timestamp and Datestamp")},
        {key::Combo3, F::ListIndex, 0},
        {key::Combo5, F::ListIndex, 0},
        {key::Size, F::Text, QStringLiteral("36")},
        {key::Position, F::ListIndex, 0},
        {key::Color, F::ColourValue, 255},
        {key::OutputFolder, F::FolderPath, QVariant(), &defaultOutputFolder},
        {key::StampTime1, F::Text, QString()},
        {key::StampTime2, F::Text, QString()},
        {key::Text5, F::Text, QString()},
        {key::BackgroundType, F::Number, 1},
        {key::Snapshot, F::Scrambled, QString()},
        {key::Extension, F::Text, QStringLiteral("pdf")},
        {key::LastFolder, F::FolderPath, QString()},
        {key::LastFolderDot, F::FolderPath, QString()},
    };
    return table;
}

QVariant defaultOf(const QString& name) {
    for (const KeyInfo& info : keyTable()) {
        if (info.name == name)
            return info.computedDefault ? QVariant(info.computedDefault()) : info.defaultValue;
    }
    throw platform::StepError(QStringLiteral("\"%1\" is not a setting of this program.").arg(name));
}

QString readKey(const QString& name) {
    return ReadSetting(name, defaultOf(name));
}

QString defaultOutputFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString path = QDir::toNativeSeparators(folder);
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

int toWholeNumber(const QString& name, const QString& text) {
    return static_cast<int>(toWholeInRange(name, text, std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max()));
}

qint32 toColourValue(const QString& name, const QString& text) {
    return static_cast<qint32>(toWholeInRange(name, text, std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max()));
}

double toNumber(const QString& name, const QString& text) {
    double value = 0;
    if (!parseNumber(text, value))
        throw platform::StepError(notA(name, text, QStringLiteral("a number")));
    return value;
}

bool toFlag(const QString& name, const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    double value = 0;
    if (parseNumber(t, value))
        return value != 0;
    throw platform::StepError(notA(name, text, QStringLiteral("True or False")));
}

QString flagText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace settings
