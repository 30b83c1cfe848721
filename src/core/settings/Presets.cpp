/*
 * Saves, lists, renames and deletes named presets as sub-groups of the store's "Presets" group,
 * and moves the preset keys' texts between the live settings and a Values map. currentValues and
 * applyValues go through settings::read and settings::write and key each entry by the key's stored
 * name, so a preset map uses the same names as the top-level store. The SettingsStore sub-group
 * helpers do the group storage. renamePreset checks the source, the new name and clashes before it
 * touches the store, then moves the last-used preset along.
 */
#include "core/settings/Presets.h"

#include "core/settings/SettingsStore.h"

#include <QCoreApplication>

#include <algorithm>

namespace presets {
namespace {

const QString kGroup = QStringLiteral("Presets");
// The longest name nameProblem accepts, counted in UTF-16 code units because QString::size counts
// those.
constexpr qsizetype kLongestName = 100;

} // namespace

const std::vector<settings::Key>& presetKeys() {
    using settings::Key;
    static const std::vector<Key> keys = {
        Key::StampDateChosen,
        Key::StampTimeChosen,
        Key::StampDateTimeChosen,
        Key::StampCustomTextChosen,
        Key::StampFilePropertyChosen,
        Key::SaveToFolderChosen,
        Key::SaveBesideOriginalChosen,
        Key::ShowMilliseconds,
        Key::FileDateLayout,
        Key::FontIndex,
        Key::FileDateIndex,
        Key::FontSize,
        Key::PositionIndex,
        Key::ColorValue,
        Key::OutputFolder,
        Key::StampTime,
        Key::DateTimeTime,
        Key::StampDate,
        Key::DateTimeDate,
        Key::CustomText,
        Key::SaveMode,
        Key::Pages,
        Key::OpacityPercent,
        Key::Angle,
        Key::Underneath,
        Key::EdgeDistance,
        Key::EdgeDistanceUnit,
        Key::BatesPrefix,
        Key::BatesStart,
        Key::BatesDigits,
        Key::ExistingResult,
        Key::KeepModifiedTime,
        Key::ParallelJobs,
        Key::KeepFolderStructure,
        Key::ResultNamePattern,
        Key::StampImageChosen,
        Key::StampImage,
        Key::StampImagePage,
        Key::StampImageSizing,
        Key::StampImageSize,
        Key::StampList,
    };
    return keys;
}

Values currentValues() {
    Values values;
    // settings::read fills a key missing from the store with its default, so the map ends with
    // exactly one entry per preset key.
    for (settings::Key key : presetKeys())
        values.insert(settings::storedName(key), settings::read(key));
    return values;
}

void applyValues(const Values& values) {
    for (settings::Key key : presetKeys()) {
        // Lookup is by stored name, so an entry whose name belongs to no preset key is never
        // written.
        const auto held = values.constFind(settings::storedName(key));
        if (held != values.constEnd())
            settings::write(key, *held);
    }
}

QStringList presetNames() {
    QStringList names = settingSubgroups(kGroup);
    // Letter case is ignored first. Names that differ only in case fall back to the case-sensitive
    // comparison, so the order is total and repeatable: "A" sorts before "a" because 'A' has the
    // lower code.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

std::optional<Values> presetValues(const QString& name) {
    // Checking membership first makes a missing preset give nothing rather than an empty map.
    // QStringList::contains compares case-sensitively here.
    if (!settingSubgroups(kGroup).contains(name))
        return std::nullopt;
    return readSettingSubgroup(kGroup, name);
}

QString nameProblem(const QString& name) {
    // This comes first, so a name made only of blanks gets "needs a name" rather than the message
    // about blanks at its ends.
    if (name.trimmed().isEmpty())
        return QCoreApplication::translate("Presets", "A preset needs a name.");
    if (name != name.trimmed())
        return QCoreApplication::translate("Presets",
                                           "A preset's name cannot begin or end with a blank.");
    if (name.size() > kLongestName)
        return QCoreApplication::translate("Presets",
                                           "A preset's name can have at most %1 characters.")
            .arg(kLongestName);
    for (const QChar c : name) {
        // Other_Format also catches invisible marks such as zero-width joiners, not only control
        // codes.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QCoreApplication::translate("Presets",
                                               "A preset's name cannot hold control characters.");
    }
    return QString();
}

void savePreset(const QString& name, const Values& values) {
    writeSettingSubgroup(kGroup, name, values);
}

bool renamePreset(const QString& from, const QString& to, QString* error) {
    const std::optional<Values> values = presetValues(from);
    if (!values) {
        *error = QCoreApplication::translate("Presets", "There is no preset \"%1\".").arg(from);
        return false;
    }
    if (const QString problem = nameProblem(to); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // A rename to the same name passes and rewrites the preset in place. The comparison is
    // case-sensitive, so a rename that changes only letter case is not refused here.
    if (to != from && presetNames().contains(to)) {
        *error =
            QCoreApplication::translate("Presets", "A preset named \"%1\" exists already.").arg(to);
        return false;
    }
    // The new sub-group is written before the old one is removed, so the values are stored under
    // some name at every step.
    savePreset(to, *values);
    if (to != from)
        removeSettingSubgroup(kGroup, from);
    if (lastUsedPreset() == from)
        setLastUsedPreset(to);
    return true;
}

void deletePreset(const QString& name) {
    removeSettingSubgroup(kGroup, name);
    // Clearing the last-used name keeps the window from trying to select a preset that no longer
    // exists.
    if (lastUsedPreset() == name)
        setLastUsedPreset(QString());
}

QString lastUsedPreset() {
    return settings::read(settings::Key::LastPreset);
}

void setLastUsedPreset(const QString& name) {
    settings::write(settings::Key::LastPreset, name);
}

} // namespace presets
