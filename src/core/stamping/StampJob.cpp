#include "core/stamping/StampJob.h"

#include "core/files/PathUtils.h"
#include "core/stamping/OutputPath.h"
#include "core/stamping/StampText.h"
#include "core/stamping/ToolArguments.h"

#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

#include <utility>

namespace {

const QString kProcedure = QStringLiteral("PushButton2_Click");
constexpr int kListedFailures = 10;

QString timeMessage() {
    return QStringLiteral("Stamp Time Counter format must be ") +
           QTime(0, 0).toString(QStringLiteral("hh:mm:ss"));
}

// The tool writes its output under a hidden temporary name beside it (".NAME.cpdf-XXXXXX")
// and removes that file itself when it fails or is asked to stop. A tool that crashed or was
// killed cannot, so the run removes what it left.
void RemoveToolLeftovers(const QString& output) {
    const QFileInfo target(output);
    const QString prefix = QLatin1Char('.') + target.fileName() + QStringLiteral(".cpdf-");
    const QDir folder = target.absoluteDir();
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(prefix) && !entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
    }
}

// Lets the window repaint and react while the run works on the window's thread.
void processPendingInput() {
    QCoreApplication::processEvents();
}

} // namespace

namespace {

constexpr qsizetype kNamesPerReason = 5;

QString Folder(const QString& folder) {
    QString shown = QDir::toNativeSeparators(folder);
    if (shown.size() > 1 && shown.endsWith(QDir::separator()))
        shown.chop(1);
    return shown;
}

// The failed files' names, with the folder where another failed file has the same name.
QStringList ShownFailureNames(const QList<StampFailure>& failures) {
    QHash<QString, int> uses;
    for (const StampFailure& f : failures)
        ++uses[f.fileName];
    QStringList names;
    for (const StampFailure& f : failures) {
        const bool shared = uses.value(f.fileName) > 1 && !f.folder.isEmpty();
        names.append(shared
                         ? f.fileName + QStringLiteral(" (") + Folder(f.folder) + QLatin1Char(')')
                         : f.fileName);
    }
    return names;
}

QString FailureLines(const QList<StampFailure>& failures) {
    const QStringList names = ShownFailureNames(failures);
    // The reasons in the order first met, each with the names of its files.
    QStringList reasons;
    QHash<QString, QStringList> namesByReason;
    for (qsizetype i = 0; i < failures.size(); ++i) {
        if (!namesByReason.contains(failures[i].reason))
            reasons.append(failures[i].reason);
        namesByReason[failures[i].reason].append(names[i]);
    }
    QString text;
    qsizetype unlisted = 0;
    for (qsizetype r = 0; r < reasons.size(); ++r) {
        const QStringList& files = namesByReason[reasons[r]];
        if (r >= kListedFailures) {
            unlisted += files.size();
            continue;
        }
        if (files.size() == 1) {
            text += QLatin1Char('\n') + files.first() + QStringLiteral(": ") + reasons[r];
            continue;
        }
        QString list = files.mid(0, kNamesPerReason).join(QStringLiteral(", "));
        if (files.size() > kNamesPerReason)
            list += QStringLiteral(" and %1 more").arg(files.size() - kNamesPerReason);
        text += QStringLiteral("\n%1 files: %2 (%3)").arg(files.size()).arg(reasons[r], list);
    }
    if (unlisted > 0)
        text += QStringLiteral("\nand %1 more").arg(unlisted);
    return text;
}

QString RenamedLines(const QList<StampRenamed>& renamed) {
    QString text;
    const qsizetype listed = std::min<qsizetype>(renamed.size(), kListedFailures);
    for (qsizetype i = 0; i < listed; ++i)
        text += QStringLiteral("\n%1 (%2): saved as %3")
                    .arg(renamed[i].fileName, Folder(renamed[i].folder), renamed[i].resultName);
    if (renamed.size() > listed)
        text += QStringLiteral("\nand %1 more").arg(renamed.size() - listed);
    return text;
}

} // namespace

QString StampSummary(int fileCount, const QList<StampFailure>& failures,
                     const QList<StampRenamed>& renamed) {
    QString text = failures.isEmpty() ? QStringLiteral("Done.")
                                      : QStringLiteral("%1 of %2 files could not be stamped:")
                                                .arg(failures.size())
                                                .arg(fileCount) +
                                            FailureLines(failures);
    if (!renamed.isEmpty()) {
        text += QStringLiteral("\n%1 stamped under a numbered name, as an earlier file of this "
                               "run has the same result name:")
                    .arg(renamed.size() == 1 ? QStringLiteral("1 file was")
                                             : QStringLiteral("%1 files were").arg(renamed.size()));
        text += RenamedLines(renamed);
    }
    return text;
}

bool IsUsableFontSize(const QString& text) {
    QString number = text.trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double size = QLocale::c().toDouble(number, &ok);
    return ok && std::isfinite(size) && size > 0;
}

QString ToolFailureReason(const RunAndWaitResult& result, const QString& inputPath) {
    if (!result.started)
        return QStringLiteral("the PDF tool could not be started (%1)").arg(result.startError);
    if (result.crashed)
        return QStringLiteral("the PDF tool stopped unexpectedly");

    // The tool ends with one line "cpdf: FILE: reason"; recoverable damage may
    // put warnings before it, so the last such line is the one that explains the
    // failure.
    const QString prefix = QStringLiteral("cpdf: ");
    QString message;
    const QStringList lines = result.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(prefix))
            message = line.mid(prefix.size());
    }
    if (message.isEmpty())
        message = result.firstStderrLine.trimmed();
    // The closing message names the file already.
    const QString named = inputPath + QStringLiteral(": ");
    if (message.startsWith(named))
        message = message.mid(named.size());
    // The tool is hidden inside the program: advice to run it means nothing to the user.
    static const QRegularExpression toolAdvice(
        QStringLiteral(R"(\s*\([^()]*\bcpdf -help\b[^()]*\))"));
    message.remove(toolAdvice);
    if (result.exitCode != 0) {
        if (message.isEmpty())
            return QStringLiteral("the PDF tool failed with exit code %1").arg(result.exitCode);
        return message;
    }
    return QStringLiteral("the PDF tool wrote no output file");
}

StampJob::StampJob(const FileSource& files, const StampSettingsProvider& settings,
                   ProgressDisplay& progress, platform::WindowPointer& pointer,
                   std::function<void(CheckedBox)> focusBox, StampRunOptions options)
    : m_files(files), m_settings(settings), m_progress(progress), m_pointer(pointer),
      m_focusBox(std::move(focusBox)), m_options(std::move(options)) {}

StampJob::~StampJob() {
    endRun();
}

void StampJob::endRun() {
    m_control.endRunningTool();
    m_tool.remove();
}

template <typename Step> bool StampJob::guarded(int step, Step&& action) {
    return platform::GuardedProcedure::ofMainWindow(kProcedure)
        .step(step, std::forward<Step>(action));
}

void StampJob::start() {
    // 100: a second click during a run, or any click once the window is closing,
    // does nothing.
    if (m_busy || m_control.ended())
        return;
    // 102
    m_busy = true;

    StampSettings settings;
    bool haveSettings = guarded(104, [&] { settings = m_settings.readStampSettings(); });

    // 104
    if (m_files.Count() == 0) {
        // 228
        guarded(228, [] { platform::showMessage(QStringLiteral("No files added.")); });
        m_busy = false; // 230
        return;
    }
    // 106: with SourceFolder the folder text is not looked at.
    if (haveSettings && settings.outputMode != OutputMode::SourceFolder &&
        FolderExistsByAttr(settings.outputFolder) != true) {
        // 226
        guarded(226, [] {
            platform::showMessage(
                QStringLiteral("Folder does not exist. Please select another folder."));
        });
        m_busy = false; // 230
        return;
    }
    // 108
    if (!settingsPassChecks(settings, haveSettings)) {
        m_busy = false; // 230
        return;
    }

    // 110
    processPendingInput();
    // 112
    guarded(112, [this] { m_pointer.setPointer(platform::PointerState::Hourglass); });

    const bool provided = provideTool();
    if (provided)
        stampFiles();

    const bool closing = m_control.ended();
    // 204: the tool goes with its private folder.
    m_tool.remove();
    m_toolCommand.clear();
    if (!closing) {
        // 206
        guarded(206, [this] { m_pointer.setPointer(platform::PointerState::Default); });
        // 208
        guarded(208, [this] { m_progress.setProgressValue(0); });
        // 210
        guarded(210, [this] { m_progress.setProgressText(QStringLiteral("Progress Bar")); });
        // 212: nothing to sum up when the tool could not be provided; its message was shown.
        if (provided)
            guarded(212, [this] {
                platform::showMessage(StampSummary(m_fileCount, m_failures, m_renamed));
            });
    }
    // 230
    m_busy = false;
}

// Settings that would make every file fail stop the run before it starts, with a message and
// the focus in the box that holds the value.
bool StampJob::settingsPassChecks(const StampSettings& settings, bool haveSettings) {
    const auto failCheck = [this](int step, const QString& message, CheckedBox box) {
        guarded(step, [&] { platform::showMessage(message); });
        guarded(step + 2, [&] {
            if (m_focusBox)
                m_focusBox(box);
        });
    };
    // 214 to 224; with no stamp kind chosen nothing is shown.
    if (!haveSettings || !settings.stampKind)
        return false;
    if (settings.stampKind == StampKind::Time && !IsValidStampTime(settings.stampTime)) {
        failCheck(216, timeMessage(), CheckedBox::StampTime);
        return false;
    }
    if (settings.stampKind == StampKind::DateAndTime && !IsValidStampTime(settings.dateTimeTime)) {
        failCheck(222, timeMessage(), CheckedBox::DateTimeTime);
        return false;
    }
    if (!IsUsableFontSize(settings.fontSize)) {
        failCheck(216,
                  settings.fontSize.trimmed().isEmpty()
                      ? QStringLiteral("Please enter a font size.")
                      : QStringLiteral("The font size \"%1\" is not a number greater than 0.")
                            .arg(settings.fontSize.trimmed()),
                  CheckedBox::FontSize);
        return false;
    }
    return true;
}

// 114 to 124: without a tool nothing can be stamped; the user sees why, once.
bool StampJob::provideTool() {
    m_failures.clear();
    m_renamed.clear();
    m_writtenOutputs.clear();
    m_fileCount = 0;
    if (!guarded(114, [this] { ProvisionTool(m_tool, m_options.toolResourcePrefix); }))
        return false;
    if (!m_tool.ok()) {
        platform::showWindowErrorReport(m_tool.error(), kProcedure, m_tool.failedStep());
        return false;
    }
    // 126
    m_toolCommand = m_tool.toolPath();
    return true;
}

void StampJob::stampFiles() {
    // 128: the count is read once; entries added later are not worked on.
    const int count = m_files.Count();
    m_fileCount = count;
    for (int i = 1; i <= count; ++i) {
        if (m_control.ended()) {
            m_fileCount = i - 1;
            return;
        }
        stampOne(i);
    } // 202
}

void StampJob::fail(const QString& inputPath, int index, const QString& reason) {
    const QString name = FileNamePart(inputPath);
    m_failures.append({name.isEmpty() ? QStringLiteral("entry %1").arg(index) : name, reason,
                       FolderPart(QDir::toNativeSeparators(inputPath))});
}

// The output path itself, or, when a file of this run already got that result, the first
// numbered one ("a_Stamped (2).pdf") that none did.
QString StampJob::unusedOutputPath(const QString& output) const {
    QString candidate = output;
    for (int number = 2; m_writtenOutputs.contains(QFileInfo(candidate).absoluteFilePath());
         ++number)
        candidate = NumberedOutputPath(output, number);
    return candidate;
}

void StampJob::stampOne(int i) {
    // 130
    guarded(130, [this] { m_pointer.setPointer(platform::PointerState::Hourglass); });
    // 132
    QString input;
    if (!guarded(132, [&] { input = m_files.ItemText(i); })) {
        fail(QString(), i, QStringLiteral("the list entry cannot be read"));
        return;
    }
    // 134: the share of the bar is set before the file is worked on, so four
    // files show 25, 50, 75 and 100 while they are stamped. The count is read
    // again: entries added during the run widen the bar's scale.
    guarded(134, [&] {
        const int current = m_files.Count();
        m_progress.setProgressValue(static_cast<double>(i) / (current > 0 ? current : i) * 100.0);
    });
    // 136
    guarded(136, [&] {
        m_progress.setProgressText(QStringLiteral("Processing: ") + FileNamePart(input));
    });
    // 138
    processPendingInput();

    if (input.isEmpty()) {
        fail(input, i, QStringLiteral("the list entry is empty"));
        return;
    }
    // A missing input is reported, and its older result is left alone: there is
    // nothing to replace it with.
    const QFileInfo inputInfo(input);
    if (!inputInfo.exists()) {
        fail(input, i, QStringLiteral("file not found"));
        return;
    }
    if (!inputInfo.isFile()) {
        fail(input, i, QStringLiteral("not a file"));
        return;
    }

    // The settings are read afresh for each file: a change made during the run
    // applies from the next file on.
    StampSettings settings;
    if (!guarded(140, [&] { settings = m_settings.readStampSettings(); })) {
        fail(input, i, QStringLiteral("the stamp settings cannot be read"));
        return;
    }
    // 140 to 148
    QString output;
    guarded(140, [&] { output = StampedOutputPath(input, settings); });
    if (output.isEmpty()) {
        fail(input, i, QStringLiteral("no output path can be made"));
        return;
    }
    // 150: an older result stays until the tool replaces it in one step, so a failed or
    // stopped call leaves it as it was. A result of this run is never replaced.
    const QString plannedOutput = output;
    output = unusedOutputPath(output);
    // 152 to 196
    StampTextResult text;
    guarded(152, [&] { text = ComposeStampText(settings, input); });
    if (!text.ok) {
        fail(input, i,
             text.error.isEmpty() ? QStringLiteral("the stamp text cannot be made") : text.error);
        return;
    }
    // 198
    QStringList arguments;
    guarded(198, [&] { arguments = ToolArguments(text.text, settings, input, output); });
    if (arguments.isEmpty()) {
        fail(input, i, QStringLiteral("the PDF tool's arguments cannot be made"));
        return;
    }
    // 200: hidden window; the bar's own text and rounded value as the base of the
    // animation.
    RunAndWaitResult result;
    const bool ran = guarded(200, [&] {
        result = RunAndWait(m_toolCommand, arguments, 0, &m_progress, m_progress.progressText(),
                            RoundHalfEven(m_progress.progressValue()), m_files.Count(), &m_control,
                            m_options.runAndWait);
    });
    if (result.crashed)
        RemoveToolLeftovers(output);
    if (result.abandoned)
        return; // the window is closing; this file is neither stamped nor reported
    if (!ran) {
        fail(input, i, QStringLiteral("the PDF tool could not be run"));
        return;
    }
    if (result.started && !result.crashed && result.exitCode == 0 && QFileInfo::exists(output)) {
        if (output != plannedOutput)
            m_renamed.append({FileNamePart(input), FolderPart(QDir::toNativeSeparators(input)),
                              FileNamePart(output)});
        m_writtenOutputs.insert(QFileInfo(output).absoluteFilePath());
        return;
    }
    fail(input, i, ToolFailureReason(result, input));
}
