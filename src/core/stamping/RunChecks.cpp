#include "core/stamping/RunChecks.h"

#include "core/files/PathUtils.h"
#include "core/settings/OptionTable.h"
#include "core/stamping/StampText.h"

#include <QCoreApplication>

QString stampTimeMessage() {
    return QCoreApplication::translate(
        "RunChecks", "Type the time to stamp as HH:MM:SS or HH:MM, in 24-hour form "
                     "(14:30:00) or with AM or PM (2:30 PM).");
}

QString fontSizeProblem(const QString& text) {
    if (text.trimmed().isEmpty())
        return QCoreApplication::translate("RunChecks", "Please enter a font size.");
    if (!isUsableFontSize(text))
        return QCoreApplication::translate("RunChecks", "The font size \"%1\" is not %2.")
            .arg(text.trimmed(), settings::expectedText(settings::Option::FontSize));
    return QString();
}

bool isUsableFontSize(const QString& text) {
    return settings::numberFrom(settings::Option::FontSize, text).has_value();
}

bool showsNothing(const QString& text) {
    QString drawn = text;
    drawn.replace(QLatin1String("\\n"), QLatin1String("\n"));
    for (const QChar c : std::as_const(drawn)) {
        const QChar::Category category = c.category();
        const bool invisible =
            c.isSpace() || category == QChar::Other_Control || category == QChar::Other_Format;
        if (!invisible)
            return false;
    }
    return true;
}

std::optional<RunProblem> stampProblem(const StampSettings& settings) {
    using Kind = RunProblem::Kind;
    if (!settings.stampKind)
        return RunProblem{Kind::NoStampKind,
                          QCoreApplication::translate("RunChecks", "Choose what to stamp."),
                          std::nullopt};
    if (settings.stampKind == StampKind::Time && !isValidStampTime(settings.stampTime))
        return RunProblem{Kind::StampTime, stampTimeMessage(), CheckedBox::StampTime};
    if (settings.stampKind == StampKind::DateAndTime && !isValidStampTime(settings.dateTimeTime))
        return RunProblem{Kind::DateTimeTime, stampTimeMessage(), CheckedBox::DateTimeTime};
    if (!isUsableFontSize(settings.fontSize))
        return RunProblem{Kind::FontSize, fontSizeProblem(settings.fontSize), CheckedBox::FontSize};
    if (settings.stampKind == StampKind::CustomText && showsNothing(settings.customText))
        return RunProblem{Kind::NothingVisible,
                          QCoreApplication::translate(
                              "RunChecks", "The custom text is empty: there is nothing to stamp. "
                                           "Type the text to stamp."),
                          CheckedBox::CustomText};
    return std::nullopt;
}

std::optional<RunProblem> problemBeforeRun(const StampSettings& settings) {
    using Kind = RunProblem::Kind;
    // With results beside their sources the folder box is not looked at.
    if (settings.outputMode == OutputMode::ChosenFolder) {
        if (settings.outputFolder.trimmed().isEmpty())
            return RunProblem{
                Kind::NoOutputFolder,
                QCoreApplication::translate("RunChecks",
                                            "Folder does not exist. Please select another folder."),
                std::nullopt};
        if (folderExistsByAttr(settings.outputFolder) != true)
            return RunProblem{
                Kind::MissingOutputFolder,
                QCoreApplication::translate("RunChecks",
                                            "Folder does not exist. Please select another folder."),
                std::nullopt};
    }
    // Taking stamps off makes none: what would be stamped does not matter.
    if (settings.removeStamps)
        return std::nullopt;
    return stampProblem(settings);
}
