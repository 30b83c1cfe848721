/*
 * Reads and writes the More Options part of StampSettings through the settings store, and converts
 * the pages text, the existing-result policy and the picture sizing to stored text and back.
 * readStoredMoreOptions replaces each missing or unusable stored value with its field's default
 * from a default-built StampSettings. writeStoredMoreOptions writes numbers with the C locale so
 * that reading them back with the C locale gives the same value under any system locale.
 */
#include "core/stamping/MoreOptions.h"

#include "core/settings/OptionTable.h"
#include "core/settings/SettingsKeys.h"
#include "core/stamping/StampList.h"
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
    // The key comes from the option's table row. numberFrom gives nothing for text that is not a
    // usable number, and then the table default is used.
    const settings::OptionInfo& row = settings::optionInfo(option);
    return settings::numberFrom(option, settings::read(row.key))
        .value_or(settings::defaultOf(option).toDouble());
}

bool storedFlag(Key key, bool fallback) {
    // readFlag throws ui::StepError when the stored text cannot be taken as a flag, and that error
    // gives `fallback`; any other exception passes on.
    try {
        return settings::readFlag(key);
    } catch (const ui::StepError&) {
        return fallback;
    }
}

// The C locale always writes '.' as the decimal point, so 12.5 is stored as "12.5" even where the
// system locale would write "12,5".
QString numberText(double value) {
    return QLocale::c().toString(value, 'g', 10);
}

// The picture, when one is chosen and named. A page or size that is not usable gives the
// picture's first page or its own size, never a run the tool refuses for every file.
void readStoredPicture(StampSettings& s) {
    const StampSettings defaults;
    const QString path = settings::read(Key::StampImage).trimmed();
    // The stored path is ignored unless the chosen flag reads true (a missing or unreadable flag
    // counts as false), so a picture that is not chosen gives an empty imageFile.
    s.imageFile = storedFlag(Key::StampImageChosen, false) ? path : QString();
    bool ok = false;
    const double page = QLocale::c().toDouble(settings::read(Key::StampImagePage).trimmed(), &ok);
    // Only a whole number from 1 to kLastImagePage is taken: "3" gives page 3, while "0", "2.5" or
    // text that is not a number gives the default page.
    s.imagePage = ok && page >= 1 && page <= kLastImagePage && page == std::floor(page)
                      ? static_cast<int>(page)
                      : defaults.imagePage;
    s.imageSizing =
        imageSizingFrom(settings::read(Key::StampImageSizing)).value_or(defaults.imageSizing);
    const double size = QLocale::c().toDouble(settings::read(Key::StampImageSize).trimmed(), &ok);
    s.imageSize = size;
    // A size that is not a number or lies outside its sizing's range turns the sizing to Own with
    // the default size: "Scale" with "5000" ends as Own, while "Scale" with "2" stays.
    if (s.imageSizing == ImageSizing::Own || !ok || !isUsableImageSize(s.imageSizing, size)) {
        s.imageSizing = ImageSizing::Own;
        s.imageSize = defaults.imageSize;
    }
}

} // namespace

// Lower-casing and removing every blank come first, so " Odd " gives "odd" and "1, 3-5 ,8-" gives
// "1,3-5,8-".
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
    // Each comma-separated part must match the item pattern, so an empty part from "1,,2" or a
    // trailing comma fails. At most nine digits per number keep toLongLong in range, and "0" and
    // "5-3" are refused.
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
    // The policy's numeric value indexes the option table's choices; a value past their end gives
    // the first choice.
    return texts.value(static_cast<int>(policy), texts.first());
}

std::optional<ExistingResult> existingResultFrom(const QString& text) {
    const std::optional<int> choice = settings::choiceFrom(Option::ExistingResult, text);
    if (!choice)
        return std::nullopt;
    return static_cast<ExistingResult>(*choice);
}

QString imageSizingText(ImageSizing sizing) {
    switch (sizing) {
    case ImageSizing::Own:
        break;
    case ImageSizing::Scale:
        return QStringLiteral("Scale");
    case ImageSizing::Width:
        return QStringLiteral("Width");
    case ImageSizing::Height:
        return QStringLiteral("Height");
    }
    return QStringLiteral("Own");
}

std::optional<ImageSizing> imageSizingFrom(const QString& text) {
    for (ImageSizing sizing :
         {ImageSizing::Own, ImageSizing::Scale, ImageSizing::Width, ImageSizing::Height}) {
        // Blanks around the text are ignored and letter case does not matter, so " height " gives
        // Height.
        if (text.trimmed().compare(imageSizingText(sizing), Qt::CaseInsensitive) == 0)
            return sizing;
    }
    return std::nullopt;
}

ImageSizeRange imageSizeRange(ImageSizing sizing) {
    switch (sizing) {
    case ImageSizing::Own:
        break;
    case ImageSizing::Scale:
        return {0.001, 1000};
    case ImageSizing::Width:
    case ImageSizing::Height:
        return {0.01, 100000};
    }
    // Own gets the range 1 to 1, so isUsableImageSize accepts only 1 for it.
    return {1, 1};
}

bool isUsableImageSize(ImageSizing sizing, double size) {
    const ImageSizeRange range = imageSizeRange(sizing);
    return std::isfinite(size) && size >= range.low && size <= range.high;
}

void readStoredMoreOptions(StampSettings& s) {
    const StampSettings defaults;
    s.pages = normalizedPages(settings::read(Key::Pages)).value_or(defaults.pages);
    // The stored opacity is rounded to the nearest whole percent, with halves going away from
    // zero: 49.5 gives 50.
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
    readStoredPicture(s);
    s.stampList = stampLinesOf(settings::read(Key::StampList));
}

void writeStoredMoreOptions(const StampSettings& s) {
    // Pages text that does not normalize is stored as "all", so the store never holds a list that
    // the read would refuse.
    settings::write(Key::Pages, normalizedPages(s.pages).value_or(QStringLiteral("all")));
    settings::write(Key::OpacityPercent, QString::number(s.opacityPercent));
    // When there is no angle, an empty text is stored, and the read turns it back into no angle.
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
    settings::writeFlag(Key::StampImageChosen, !s.imageFile.isEmpty());
    if (!s.imageFile.isEmpty())
        settings::write(Key::StampImage, s.imageFile);
    settings::write(Key::StampImagePage, QString::number(s.imagePage));
    settings::write(Key::StampImageSizing, imageSizingText(s.imageSizing));
    settings::write(Key::StampImageSize, numberText(s.imageSize));
    settings::write(Key::StampList, s.stampList.join(QLatin1Char('\n')));
}
