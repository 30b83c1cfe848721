/*
 * Rebuilds a StampSettings from the settings store and writes one back under the same keys.
 * Reading wraps each typed read in orElse, so an unreadable value becomes a default rather than an
 * error, and list indices are checked against the lists from StampChoices. writeStampSettings
 * stores the kind flags, indices and output buttons in the forms readStampSettings interprets. The
 * dates and times are never read back: they are the moment of reading.
 */
#include "app/StoredSettings.h"

#include "core/settings/SettingsKeys.h"
#include "core/stamping/MoreOptions.h"
#include "core/stamping/StampChoices.h"
#include "core/ui/ErrorReport.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <functional>

namespace {

using settings::Key;

// The stored value, or `fallback` when it cannot be read.
template <typename T> T orElse(const std::function<T()>& read, T fallback) {
    // Only ui::StepError is turned into the fallback; any other exception passes through.
    try {
        return read();
    } catch (const ui::StepError&) {
        return fallback;
    }
}

// A stored list index, or 0 when it is not an entry of the list.
int storedIndex(Key key, qsizetype count) {
    const int index = orElse<int>([key] { return settings::readWholeNumber(key); }, 0);
    // Example: a stored 7 with five entries gives 0, as does a negative or unreadable value.
    return index >= 0 && index < count ? index : 0;
}

bool storedFlag(Key key, bool fallback) {
    return orElse<bool>([key] { return settings::readFlag(key); }, fallback);
}

} // namespace

StampSettings StoredSettings::readStampSettings() const {
    StampSettings s;
    const struct {
        Key key;
        StampKind kind;
    } kinds[] = {{Key::StampDateChosen, StampKind::Date},
                 {Key::StampTimeChosen, StampKind::Time},
                 {Key::StampDateTimeChosen, StampKind::DateAndTime},
                 {Key::StampCustomTextChosen, StampKind::CustomText},
                 {Key::StampFilePropertyChosen, StampKind::FileProperty}};
    // The last chosen one wins, as with the window's option buttons.
    for (const auto& k : kinds) {
        // Every flag is read. When several are stored true, the one latest in this table decides;
        // when none is set, the kind StampSettings starts with stays.
        if (storedFlag(k.key, false))
            s.stampKind = k.kind;
    }
    // The stored date and time play no part: both date fields take today, and both time fields
    // take this moment in 24-hour HH:mm:ss.
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    s.stampDate = QDate::currentDate();
    s.dateTimeDate = s.stampDate;
    s.stampTime = now;
    s.dateTimeTime = now;
    s.customText = settings::read(Key::CustomText);

    const QStringList dates = StampChoices::fileDates();
    s.fileDateSource = storedIndex(Key::FileDateIndex, dates.size());
    const QStringList layouts = StampChoices::fileDateLayouts();
    const QString layout = settings::read(Key::FileDateLayout);
    // The first layout is the fallback. A stored layout that matches a known one
    // case-insensitively replaces it, in the list's own spelling.
    s.fileDateLayout = layouts.first();
    for (const QString& known : layouts) {
        if (known.compare(layout, Qt::CaseInsensitive) == 0)
            s.fileDateLayout = known;
    }
    const QStringList positions = StampChoices::positions();
    s.positionIndex = storedIndex(Key::PositionIndex, positions.size());
    // The name comes from the same bounded index, so positionIndex and positionName agree.
    s.positionName = positions[s.positionIndex];
    const QStringList fonts = StampChoices::fonts();
    s.fontName = fonts[storedIndex(Key::FontIndex, fonts.size())];
    s.fontSize = settings::read(Key::FontSize);
    // An unreadable colour falls back to 255.
    s.colorValue = orElse<qint32>([] { return settings::readColourValue(Key::ColorValue); }, 255);

    // As the window restores its two output buttons: the saved mode first, then each button's
    // own stored state.
    bool beside =
        orElse<int>([] { return static_cast<int>(settings::readNumber(Key::SaveMode)); }, 1) != 1;
    // Worked case: SaveMode 2 makes beside true; a stored SaveToFolderChosen of true then makes it
    // false. SaveBesideOriginalChosen has the last word and defaults to whatever the two earlier
    // steps left. An unreadable SaveMode counts as 1, the chosen folder.
    if (storedFlag(Key::SaveToFolderChosen, !beside))
        beside = false;
    beside = storedFlag(Key::SaveBesideOriginalChosen, beside);
    s.outputMode = beside ? OutputMode::SourceFolder : OutputMode::ChosenFolder;
    s.outputFolder = settings::read(Key::OutputFolder);
    readStoredMoreOptions(s);
    return s;
}

void writeStampSettings(const StampSettings& s) {
    const struct {
        Key key;
        StampKind kind;
    } kinds[] = {{Key::StampDateChosen, StampKind::Date},
                 {Key::StampTimeChosen, StampKind::Time},
                 {Key::StampDateTimeChosen, StampKind::DateAndTime},
                 {Key::StampCustomTextChosen, StampKind::CustomText},
                 {Key::StampFilePropertyChosen, StampKind::FileProperty}};
    // At most one kind flag is written true, so reading back finds a single chosen kind.
    for (const auto& k : kinds)
        settings::writeFlag(k.key, s.stampKind == k.kind);
    settings::write(Key::CustomText, s.customText);
    settings::writeWholeNumber(Key::FileDateIndex, s.fileDateSource);
    settings::write(Key::FileDateLayout, s.fileDateLayout);
    settings::writeWholeNumber(Key::PositionIndex, s.positionIndex);
    // A font not in the list gives indexOf -1, which is stored as 0, so it reads back as the first
    // font.
    settings::writeWholeNumber(
        Key::FontIndex,
        std::max<int>(0, static_cast<int>(StampChoices::fonts().indexOf(s.fontName))));
    settings::write(Key::FontSize, s.fontSize);
    settings::write(Key::ColorValue, QString::number(s.colorValue));
    const bool beside = s.outputMode == OutputMode::SourceFolder;
    // SaveMode 2 means beside the source and 1 the chosen folder, matching the test against 1 when
    // reading. Both button flags are written as well, so all three stored values agree.
    settings::write(Key::SaveMode, beside ? QStringLiteral("2") : QStringLiteral("1"));
    settings::writeFlag(Key::SaveToFolderChosen, !beside);
    settings::writeFlag(Key::SaveBesideOriginalChosen, beside);
    settings::write(Key::OutputFolder, s.outputFolder);
    writeStoredMoreOptions(s);
}
