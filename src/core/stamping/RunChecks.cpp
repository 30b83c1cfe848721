/*
 * Checks stamp settings before a run and returns only the first problem found, worded for the
 * user. problemBeforeRun checks the output folder and the result name pattern, then hands the rest
 * to stampProblem unless stamps are being removed. stampProblem checks every picture first and
 * stops there when a picture replaces the text. Otherwise it goes on to the stamp kind, the time
 * box that kind uses, the font size, and whether custom text would show anything.
 */
#include "core/stamping/RunChecks.h"

#include "core/files/PathUtils.h"
#include "core/settings/OptionTable.h"
#include "core/stamping/ResultName.h"
#include "core/stamping/StampList.h"
#include "core/stamping/StampText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString stampTimeMessage() {
    return QCoreApplication::translate(
        "RunChecks", "Type the time to stamp as HH:MM:SS or HH:MM, in 24-hour form "
                     "(14:30:00) or with AM or PM (2:30 PM).");
}

// A blank entry gets its own message; any other refused size is quoted trimmed, with the option
// table's description of what is expected.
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
    // The two typed characters backslash and n are drawn as a line break, so they must count as
    // blank. For example, the text "\n  \n" shows nothing, though its backslashes are visible
    // characters.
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

namespace {

// The start of a file, enough to know a picture's kind: an SVG file may begin with a long
// comment or document type before its "<svg".
constexpr qint64 kPictureHeadBytes = 64 * 1024;

// PNG and JPEG are known only by a signature at the very start, PDF by its header within the first
// kilobyte, and SVG by "<svg" anywhere in the head that was read.
bool isPictureContent(const QByteArray& head) {
    // A PDF may have a few bytes before its header; readers look within the first kilobyte.
    return head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xff\xd8\xff") ||
           head.left(1024).contains("%PDF-") || head.contains("<svg");
}

} // namespace

QString pictureProblem(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // A blank path is reported as no choice, not as a missing file, so this test comes before
    // exists().
    if (path.trimmed().isEmpty())
        return QCoreApplication::translate("RunChecks", "Choose the picture to stamp.");
    if (!info.exists())
        return QCoreApplication::translate("RunChecks", "The picture \"%1\" does not exist.")
            .arg(shown);
    if (!info.isFile())
        return QCoreApplication::translate("RunChecks", "The picture \"%1\" is not a file.")
            .arg(shown);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("RunChecks", "The picture \"%1\" cannot be read: %2.")
            .arg(shown, file.errorString());
    // Reads at most kPictureHeadBytes; an empty file gives an empty head and is refused as of no
    // known kind.
    const QByteArray head = file.read(kPictureHeadBytes);
    if (!isPictureContent(head))
        return QCoreApplication::translate(
                   "RunChecks", "The picture \"%1\" is not a PNG, JPEG, SVG or PDF file.")
            .arg(shown);
    return QString();
}

std::optional<RunProblem> stampProblem(const StampSettings& settings) {
    using Kind = RunProblem::Kind;
    // The picture takes the text's place: nothing of the text is stamped, so nothing of it
    // is checked.
    QStringList pictures;
    // The picture standing for the text comes first, then those named by stamp list lines. Stamp
    // list pictures are checked even when an image replaces the text.
    if (!settings.imageFile.isEmpty())
        pictures.append(settings.imageFile);
    for (const QString& line : settings.stampList)
        pictures += picturesOfStampLine(line);
    for (const QString& picture : std::as_const(pictures)) {
        const QString problem = pictureProblem(picture);
        if (!problem.isEmpty())
            return RunProblem{Kind::Picture, problem, std::nullopt};
    }
    if (!settings.imageFile.isEmpty())
        return std::nullopt;
    if (!settings.stampKind)
        return RunProblem{Kind::NoStampKind,
                          QCoreApplication::translate("RunChecks", "Choose what to stamp."),
                          std::nullopt};
    // Each time box is checked only when its own kind is chosen, so a bad time in the other box
    // does not stop the run.
    if (settings.stampKind == StampKind::Time && !isValidStampTime(settings.stampTime))
        return RunProblem{Kind::StampTime, stampTimeMessage(), CheckedBox::StampTime};
    if (settings.stampKind == StampKind::DateAndTime && !isValidStampTime(settings.dateTimeTime))
        return RunProblem{Kind::DateTimeTime, stampTimeMessage(), CheckedBox::DateTimeTime};
    // Every kind of text stamp needs a usable font size, not only custom text.
    if (!isUsableFontSize(settings.fontSize))
        return RunProblem{Kind::FontSize, fontSizeProblem(settings.fontSize), CheckedBox::FontSize};
    // The blank-text check applies only to custom text; the other kinds supply their own text.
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
        // Only a definite true passes. Both folder problems show the same message but carry
        // different kinds.
        if (folderExistsByAttr(settings.outputFolder) != true)
            return RunProblem{
                Kind::MissingOutputFolder,
                QCoreApplication::translate("RunChecks",
                                            "Folder does not exist. Please select another folder."),
                std::nullopt};
    }
    QString namePattern = resultNamePatternProblem(settings.resultNamePattern);
    // Only custom text containing %Bates produces Bates numbers. For example, pattern
    // "{name}_{bates-first}" with a date stamp is refused here.
    const bool stampsBates = settings.stampKind == StampKind::CustomText &&
                             settings.customText.contains(QLatin1String("%Bates"));
    // Runs only when the pattern itself passed, so a malformed pattern is reported before a
    // missing Bates number.
    if (namePattern.isEmpty() && patternUsesBates(settings.resultNamePattern) && !stampsBates)
        namePattern = QCoreApplication::translate(
            "RunChecks", "the name pattern uses {bates-first} or {bates-last}, but the stamp "
                         "shows no Bates number (%Bates)");
    if (!namePattern.isEmpty())
        return RunProblem{
            Kind::ResultNamePattern,
            QCoreApplication::translate("RunChecks", "The result name cannot be made: %1.")
                .arg(namePattern),
            std::nullopt};
    // Taking stamps off makes none: what would be stamped does not matter.
    if (settings.removeStamps)
        return std::nullopt;
    return stampProblem(settings);
}
