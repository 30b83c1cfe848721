#include "core/stamping/MoreOptions.h"

#include "core/settings/OptionTable.h"
#include "core/settings/SettingsKeys.h"
#include "core/ui/ErrorReport.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

using settings::Key;
using settings::Option;

// A stored number in the option's range, or the key table's default when the stored text is
// not one.
double storedNumber(Option option) {
    const settings::OptionInfo& row = settings::optionInfo(option);
    return settings::numberFrom(option, settings::read(row.key))
        .value_or(settings::defaultOf(option).toDouble());
}

bool storedFlag(Key key, bool fallback) {
    try {
        return settings::readFlag(key);
    } catch (const ui::StepError&) {
        return fallback;
    }
}

QString numberText(double value) {
    return QLocale::c().toString(value, 'g', 10);
}

} // namespace

std::optional<QString> normalizedPages(const QString& text) {
    QString spec = text.toLower();
    spec.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QStringList keywords = {QStringLiteral("all"), QStringLiteral("first"),
                                         QStringLiteral("last"), QStringLiteral("odd"),
                                         QStringLiteral("even")};
    if (keywords.contains(spec))
        return spec;
    // Numbers from 1, ranges "3-5" (first not above last) and open ranges "8-".
    static const QRegularExpression item(QStringLiteral("^([0-9]{1,9})(-([0-9]{1,9})?)?$"));
    if (spec.isEmpty())
        return std::nullopt;
    for (const QString& part : spec.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch())
            return std::nullopt;
        const long long first = m.captured(1).toLongLong();
        if (first < 1)
            return std::nullopt;
        if (!m.captured(3).isEmpty() && m.captured(3).toLongLong() < first)
            return std::nullopt;
    }
    return spec;
}

QString existingResultText(ExistingResult policy) {
    const QStringList& texts = settings::optionInfo(Option::ExistingResult).choices;
    return texts.value(static_cast<int>(policy), texts.first());
}

std::optional<ExistingResult> existingResultFrom(const QString& text) {
    const std::optional<int> choice = settings::choiceFrom(Option::ExistingResult, text);
    if (!choice)
        return std::nullopt;
    return static_cast<ExistingResult>(*choice);
}

void readStoredMoreOptions(StampSettings& s) {
    const StampSettings defaults;
    s.pages = normalizedPages(settings::read(Key::Pages)).value_or(defaults.pages);
    s.opacityPercent = static_cast<int>(std::lround(storedNumber(Option::Opacity)));
    // An empty angle is the position's own; any other text must be an angle in range.
    s.angle = settings::numberFrom(Option::Angle, settings::read(Key::Angle));
    s.underneath = storedFlag(Key::Underneath, defaults.underneath);
    s.edgeDistance = storedNumber(Option::EdgeDistance);
    s.batesStart = static_cast<int>(storedNumber(Option::BatesStart));
    s.batesDigits = static_cast<int>(storedNumber(Option::BatesDigits));
    s.existingResult =
        existingResultFrom(settings::read(Key::ExistingResult)).value_or(defaults.existingResult);
    s.keepModifiedTime = storedFlag(Key::KeepModifiedTime, defaults.keepModifiedTime);
    s.keepFolderStructure = storedFlag(Key::KeepFolderStructure, defaults.keepFolderStructure);
    // 0, the default, is one per processor core.
    s.jobs = static_cast<int>(
        settings::numberFrom(Option::ParallelJobs, settings::read(Key::ParallelJobs)).value_or(0));
    // A pattern that cannot name files (edited by hand) is kept: the run refuses it and says
    // why, rather than silently naming results another way.
    s.resultNamePattern = settings::read(Key::ResultNamePattern);
}

void writeStoredMoreOptions(const StampSettings& s) {
    settings::write(Key::Pages, normalizedPages(s.pages).value_or(QStringLiteral("all")));
    settings::write(Key::OpacityPercent, QString::number(s.opacityPercent));
    settings::write(Key::Angle, s.angle ? numberText(*s.angle) : QString());
    settings::writeFlag(Key::Underneath, s.underneath);
    settings::write(Key::EdgeDistance, numberText(s.edgeDistance));
    settings::write(Key::BatesStart, QString::number(s.batesStart));
    settings::write(Key::BatesDigits, QString::number(s.batesDigits));
    settings::write(Key::ExistingResult, existingResultText(s.existingResult));
    settings::writeFlag(Key::KeepModifiedTime, s.keepModifiedTime);
    settings::writeFlag(Key::KeepFolderStructure, s.keepFolderStructure);
    settings::write(Key::ParallelJobs, QString::number(s.jobs));
    settings::write(Key::ResultNamePattern, s.resultNamePattern);
}
