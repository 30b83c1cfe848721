#include "StampRun.h"

#include "OutputPath.h"
#include "PathUtils.h"
#include "StampText.h"
#include "ToolArguments.h"

#include "platform/Dialogs.h"
#include "platform/ErrorReport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTime>

#include <utility>

namespace {

const QString kProcedure = QStringLiteral("PushButton2_Click");
constexpr int kListedFailures = 10;

QString timeMessage() {
    return QStringLiteral("Stamp Time Counter format must be ") +
           QTime(0, 0).toString(QStringLiteral("hh:mm:ss"));
}

// Lets the window repaint and react while the run works on the window's thread.
void processPendingInput() {
    QCoreApplication::processEvents();
}

} // namespace

QString StampSummary(int fileCount, const QList<StampFailure>& failures) {
    QString text = QStringLiteral("Done.");
    if (failures.isEmpty())
        return text;
    text += QStringLiteral("\n%1 of %2 files could not be stamped:")
                .arg(failures.size())
                .arg(fileCount);
    const qsizetype listed = std::min<qsizetype>(failures.size(), kListedFailures);
    for (qsizetype i = 0; i < listed; ++i)
        text +=
            QLatin1Char('\n') + failures[i].fileName + QStringLiteral(": ") + failures[i].reason;
    if (failures.size() > listed)
        text += QStringLiteral("\nand %1 more").arg(failures.size() - listed);
    return text;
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
    if (result.exitCode != 0) {
        if (message.isEmpty())
            return QStringLiteral("the PDF tool failed with exit code %1").arg(result.exitCode);
        return message;
    }
    return QStringLiteral("the PDF tool wrote no output file");
}

StampRun::StampRun(const FileSource& files, const StampSettingsProvider& settings,
                   ProgressDisplay& progress, platform::WindowPointer& pointer,
                   std::function<void(TimeBox)> focusTimeBox, StampRunOptions options)
    : m_files(files), m_settings(settings), m_progress(progress), m_pointer(pointer),
      m_focusTimeBox(std::move(focusTimeBox)), m_options(std::move(options)) {}

StampRun::~StampRun() {
    endRun();
}

void StampRun::endRun() {
    m_control.endRunningTool();
    m_tool.remove();
}

template <typename Step> bool StampRun::guarded(int step, Step&& action) {
    return platform::GuardedProcedure::onForm1(kProcedure).step(step, std::forward<Step>(action));
}

void StampRun::PushButton2_Click() {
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
    const bool timeFails =
        settings.stampKind == StampKind::Time && !IsValidStampTime(settings.stampTime);
    const bool dateTimeFails =
        settings.stampKind == StampKind::DateAndTime && !IsValidStampTime(settings.dateTimeTime);
    if (!haveSettings || !settings.stampKind || timeFails || dateTimeFails) {
        // 214 to 224; with no stamp kind chosen nothing is shown.
        if (timeFails) {
            guarded(216, [] { platform::showMessage(timeMessage()); });
            guarded(218, [this] {
                if (m_focusTimeBox)
                    m_focusTimeBox(TimeBox::Text2);
            });
        }
        if (dateTimeFails) {
            guarded(222, [] { platform::showMessage(timeMessage()); });
            guarded(224, [this] {
                if (m_focusTimeBox)
                    m_focusTimeBox(TimeBox::Text3);
            });
        }
        m_busy = false; // 230
        return;
    }

    // 110
    processPendingInput();
    // 112
    guarded(112, [this] { m_pointer.setPointer(platform::PointerState::Hourglass); });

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
        // 212
        guarded(212, [this] { platform::showMessage(StampSummary(m_fileCount, m_failures)); });
    }
    // 230
    m_busy = false;
}

void StampRun::stampFiles() {
    m_failures.clear();
    m_fileCount = 0;

    // 114 to 124: without a tool every file fails with the reason, and the user
    // sees why.
    QString provisionFailure;
    if (!guarded(114, [this] { ProvisionTool(m_tool, m_options.toolResourcePrefix); })) {
        provisionFailure = QStringLiteral("the PDF tool could not be provided");
    } else if (!m_tool.ok()) {
        provisionFailure = m_tool.error();
        platform::showForm1ErrorReport(provisionFailure, kProcedure, m_tool.failedStep());
    }
    // 126
    m_toolCommand = m_tool.toolPath();

    // 128: the count is read once; entries added later are not worked on.
    const int count = m_files.Count();
    m_fileCount = count;
    for (int i = 1; i <= count; ++i) {
        if (m_control.ended()) {
            m_fileCount = i - 1;
            return;
        }
        stampOne(i, provisionFailure);
    } // 202
}

void StampRun::fail(const QString& inputPath, int index, const QString& reason) {
    const QString name = FileNamePart(inputPath);
    m_failures.append({name.isEmpty() ? QStringLiteral("entry %1").arg(index) : name, reason});
}

void StampRun::stampOne(int i, const QString& provisionFailure) {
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

    if (!provisionFailure.isEmpty()) {
        fail(input, i, provisionFailure);
        return;
    }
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
    // 150: an older result goes first, so a failed call never leaves a stale one
    // behind.
    DeleteQuietly(output);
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
    if (result.abandoned)
        return; // the window is closing; this file is neither stamped nor reported
    if (!ran) {
        fail(input, i, QStringLiteral("the PDF tool could not be run"));
        return;
    }
    if (result.started && !result.crashed && result.exitCode == 0 && QFileInfo::exists(output))
        return;
    fail(input, i, ToolFailureReason(result, input));
}
