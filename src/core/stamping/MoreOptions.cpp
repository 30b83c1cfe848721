#include "core/stamping/MoreOptions.h"

#include "core/settings/SettingsKeys.h"
#include "core/ui/ErrorReport.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

using settings::Key;

// A stored number, or `fallback` when the stored text is not a finite number in [low, high].
double storedNumber(Key key, double low, double high, double fallback) {
    bool ok = false;
    const double value = QLocale::c().toDouble(settings::read(key).trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return fallback;
    return value;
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
    switch (policy) {
    case ExistingResult::Skip:
        return QStringLiteral("Skip");
    case ExistingResult::Number:
        return QStringLiteral("Number");
    case ExistingResult::Replace:
        break;
    }
    return QStringLiteral("Replace");
}

std::optional<ExistingResult> existingResultFrom(const QString& text) {
    for (ExistingResult policy :
         {ExistingResult::Replace, ExistingResult::Skip, ExistingResult::Number}) {
        if (text.trimmed().compare(existingResultText(policy), Qt::CaseInsensitive) == 0)
            return policy;
    }
    return std::nullopt;
}

void readStoredMoreOptions(StampSettings& s) {
    const StampSettings defaults;
    s.pages = normalizedPages(settings::read(Key::Pages)).value_or(defaults.pages);
    s.opacityPercent =
        static_cast<int>(std::lround(storedNumber(Key::OpacityPercent, 1, 100, 100)));
    const QString angle = settings::read(Key::Angle).trimmed();
    s.angle.reset();
    if (!angle.isEmpty()) {
        bool ok = false;
        const double degrees = QLocale::c().toDouble(angle, &ok);
        if (ok && std::isfinite(degrees) && std::fabs(degrees) <= 360)
            s.angle = degrees;
    }
    s.underneath = storedFlag(Key::Underneath, defaults.underneath);
    s.edgeDistance = storedNumber(Key::EdgeDistance, 0, 10000, defaults.edgeDistance);
    s.batesStart = static_cast<int>(storedNumber(Key::BatesStart, 0, 999999999, 1));
    s.batesDigits = static_cast<int>(storedNumber(Key::BatesDigits, 0, 12, 0));
    s.existingResult =
        existingResultFrom(settings::read(Key::ExistingResult)).value_or(defaults.existingResult);
    s.keepModifiedTime = storedFlag(Key::KeepModifiedTime, defaults.keepModifiedTime);
    s.jobs = static_cast<int>(storedNumber(Key::ParallelJobs, 0, 64, 0));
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
    settings::write(Key::ParallelJobs, QString::number(s.jobs));
}
