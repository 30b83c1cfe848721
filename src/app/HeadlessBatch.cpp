#include "app/HeadlessBatch.h"

#include "app/StoredSettings.h"
#include "core/files/FileSource.h"
#include "core/files/FolderWalk.h"
#include "core/files/PathUtils.h"
#include "core/settings/OptionTable.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/StampJob.h"
#include "core/stamping/ToolProtocol.h"
#include "core/ui/Dialogs.h"
#include "core/ui/ProgressDisplay.h"
#include "core/ui/WindowPointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int kBarWidth = 30;
constexpr int kInterruptExit = 128 + SIGINT;
constexpr int kTerminateExit = 128 + SIGTERM;

// The signals that ask a batch to stop: the first stops starting files, the second ends the
// files under way. Counted in a handler, acted on by a timer of the event loop.
volatile std::sig_atomic_t interruptions = 0;
volatile std::sig_atomic_t lastStopSignal = 0;

extern "C" void onStopSignal(int signalNumber) {
    interruptions = interruptions + 1;
    lastStopSignal = signalNumber;
}

bool errorIsTerminal() {
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

// One line of the batch's reports: a control character in a name or reason is shown as a
// visible symbol, so a file name with a line break cannot split the line.
QString oneLine(const QString& text) {
    return shownPath(text);
}

void sayProblem(const QString& subject, const QString& reason) {
    QTextStream err(stderr);
    err << "velatrix: ";
    if (!subject.isEmpty())
        err << oneLine(QDir::toNativeSeparators(subject)) << ": ";
    err << oneLine(reason) << Qt::endl;
}

class ListedFiles final : public FileSource {
public:
    explicit ListedFiles(QList<RunEntry> entries) : m_entries(std::move(entries)) {}
    int Count() const override { return static_cast<int>(m_entries.size()); }
    QString ItemText(int index) const override { return m_entries.value(index - 1).path; }
    QString BaseFolder(int index) const override { return m_entries.value(index - 1).baseFolder; }
    QString SkipReason(int index) const override { return m_entries.value(index - 1).skipReason; }

private:
    QList<RunEntry> m_entries;
};

// Message boxes as text on standard output; nothing waits for a person. The closing message
// offers "Details…", which a batch always takes: every file not stamped is then named. An
// unexpected failure of a step is one "velatrix: reason" line on the error channel: the
// window's report, with its request for a screenshot, means nothing here.
class TerminalDialogs final : public ui::UnattendedDialogs {
public:
    ui::MessageAnswer messageBox(const QString& text, const QString& title, ui::MessageIcon,
                                 ui::MessageButtons buttons) override {
        QTextStream out(stdout);
        if (!title.isEmpty())
            out << title << ": ";
        out << QString(text).remove(QLatin1Char('\r')) << Qt::endl;
        switch (buttons) {
        case ui::MessageButtons::YesNo:
            return ui::MessageAnswer::No;
        case ui::MessageButtons::OkDetails:
            return ui::MessageAnswer::Details;
        case ui::MessageButtons::Ok:
            break;
        }
        return ui::MessageAnswer::Ok;
    }
    void errorReport(const QString& description, const QString&) override {
        sayProblem(QString(), description);
    }
};

// Every file that was not stamped cleanly, with its reason or warnings, one per line.
class PrintedDetails final : public RunDetailsView {
public:
    void showRunDetails(const QList<FileOutcome>& outcomes) override {
        QTextStream out(stdout);
        for (const FileOutcome& o : outcomes) {
            const QString name = oneLine(QDir::toNativeSeparators(o.sourcePath));
            switch (o.kind) {
            case FileOutcome::Kind::Stamped:
                break;
            case FileOutcome::Kind::StampedWithWarnings:
                for (const ToolWarning& w : o.warnings)
                    out << "warning: " << name << ": " << oneLine(w.text) << Qt::endl;
                break;
            case FileOutcome::Kind::Failed:
                out << "failed: " << name << ": " << oneLine(o.reason) << Qt::endl;
                break;
            case FileOutcome::Kind::Skipped:
                out << "skipped: " << name << ": " << oneLine(o.reason) << Qt::endl;
                break;
            case FileOutcome::Kind::NotReached:
                out << "not reached: " << name << ": " << oneLine(o.reason) << Qt::endl;
                break;
            }
        }
    }
};

// The run's progress bar holds its value and text for the run to read back; what the user sees
// comes from each file's end (report()): a bar on a terminal, a line per file otherwise, and a
// "velatrix: FILE: reason" line for every problem.
class TerminalProgress final : public ProgressDisplay {
public:
    explicit TerminalProgress(bool bar) : m_bar(bar) {}
    ~TerminalProgress() override { endBar(); }

    void setFileCount(int count) { m_count = count; }
    double progressValue() const override { return m_value; }
    void setProgressValue(double value) override { m_value = value; }
    QString progressText() const override { return m_text; }
    void setProgressText(const QString& text) override { m_text = text; }

    void report(const FileOutcome& outcome) {
        ++m_done;
        const QString name = QDir::toNativeSeparators(outcome.sourcePath);
        if (m_bar && m_barShown)
            QTextStream(stderr) << "\r\x1b[K";
        sayProblems(outcome);
        QTextStream err(stderr);
        if (m_bar) {
            const int filled = m_count > 0 ? m_done * kBarWidth / m_count : kBarWidth;
            err << "\r[" << QString(filled, QLatin1Char('#'))
                << QString(kBarWidth - filled, QLatin1Char('-')) << "] " << m_done << '/' << m_count
                << ' ' << oneLine(fileNamePart(name)).left(40) << "\x1b[K";
            m_barShown = true;
            if (m_done == m_count)
                endBar(); // the closing message starts on a line of its own
            err.flush();
            return;
        }
        err << '[' << m_done << '/' << m_count << "] ";
        switch (outcome.kind) {
        case FileOutcome::Kind::Stamped:
        case FileOutcome::Kind::StampedWithWarnings:
            err << (outcome.kind == FileOutcome::Kind::Stamped ? "stamped "
                                                               : "stamped with warnings ")
                << oneLine(name) << " -> " << oneLine(QDir::toNativeSeparators(outcome.resultPath));
            if (!outcome.batesRange.isEmpty())
                err << " (" << outcome.batesRange << ')';
            break;
        case FileOutcome::Kind::Skipped:
            err << "skipped " << oneLine(name) << ": " << oneLine(outcome.reason);
            break;
        case FileOutcome::Kind::Failed:
            err << "failed " << oneLine(name) << ": " << oneLine(outcome.reason);
            break;
        case FileOutcome::Kind::NotReached:
            err << "not reached " << oneLine(name) << ": " << oneLine(outcome.reason);
            break;
        }
        err << Qt::endl;
    }

    void endBar() {
        if (m_bar && m_barShown) {
            QTextStream err(stderr);
            err << Qt::endl;
            m_barShown = false;
        }
    }

private:
    static void sayProblems(const FileOutcome& outcome) {
        switch (outcome.kind) {
        case FileOutcome::Kind::Stamped:
            break;
        case FileOutcome::Kind::StampedWithWarnings:
            for (const ToolWarning& w : outcome.warnings)
                sayProblem(outcome.sourcePath, QStringLiteral("warning: ") + w.text);
            break;
        case FileOutcome::Kind::Failed:
        case FileOutcome::Kind::Skipped:
        case FileOutcome::Kind::NotReached:
            sayProblem(outcome.sourcePath, outcome.reason);
            break;
        }
    }

    int m_count = 0;
    bool m_bar;
    bool m_barShown = false;
    int m_done = 0;
    double m_value = 0;
    QString m_text = QStringLiteral("Progress Bar");
};

class NoPointer final : public ui::WindowPointer {
public:
    ui::PointerState pointer() const override { return m_state; }
    void setPointer(ui::PointerState state) override { m_state = state; }

private:
    ui::PointerState m_state = ui::PointerState::Default;
};

// The store's settings with the command line's options. The run reads them once, at its start.
class BatchSettings final : public StampSettingsProvider {
public:
    explicit BatchSettings(const CommandLine& line) : m_line(line) {}
    StampSettings readStampSettings() const override {
        return m_line.applied(m_stored.readStampSettings());
    }

private:
    const CommandLine& m_line;
    StoredSettings m_stored;
};

// A reason the options leave nothing to run, in the batch's words, or nothing. The checks are
// the window's; only the words name the command line's options.
QString unusableOptions(const StampSettings& s) {
    const std::optional<RunProblem> problem = problemBeforeRun(s);
    if (!problem)
        return QString();
    switch (problem->kind) {
    case RunProblem::Kind::NoStampKind:
        return QStringLiteral("nothing to stamp: give --date, --time, --date-time, --text or "
                              "--file-date");
    case RunProblem::Kind::NoOutputFolder:
        return QStringLiteral("no output folder: give --output-folder DIR or --beside-source");
    case RunProblem::Kind::MissingOutputFolder:
        return QStringLiteral("the output folder does not exist: %1").arg(s.outputFolder);
    case RunProblem::Kind::FontSize:
        return problem->message +
               QStringLiteral(" (%1)").arg(
                   settings::optionInfo(settings::Option::FontSize).commandLineName);
    case RunProblem::Kind::NothingVisible:
        return QStringLiteral("the text to stamp is empty: there is nothing to stamp (--text)");
    case RunProblem::Kind::StampTime:
    case RunProblem::Kind::DateTimeTime:
        break;
    }
    return problem->message + QStringLiteral(" (--time)");
}

} // namespace

FolderWalkResult batchFiles(const QStringList& paths) {
    FolderWalkResult found;
    for (const QString& path : paths) {
        const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        if (QFileInfo(absolute).isDir()) {
            const FolderWalkResult tree =
                FolderWalk::walkFolderTree(QDir::cleanPath(absolute), QStringLiteral("*.pdf"));
            found.files += tree.files;
            found.skipped += tree.skipped;
        } else {
            found.files.append(absolute);
        }
    }
    return found;
}

QList<RunEntry> batchEntries(const QStringList& paths) {
    QList<RunEntry> entries;
    for (const QString& path : paths) {
        const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        if (!QFileInfo(absolute).isDir()) {
            entries.append({absolute, QString(), QString()});
            continue;
        }
        const QString folder = QDir::cleanPath(absolute);
        const FolderWalkResult tree = FolderWalk::walkFolderTree(folder, QStringLiteral("*.pdf"));
        for (const QString& file : tree.files)
            entries.append({file, folder, QString()});
        for (const SkippedPath& skipped : tree.skipped)
            entries.append({skipped.path, folder, skipped.reason});
    }
    return entries;
}

int runHeadlessBatch(const CommandLine& commandLine) {
    // A reader that went away (a batch piped into head) never ends the run.
#ifdef Q_OS_UNIX
    std::signal(SIGPIPE, SIG_IGN);
#endif
    BatchSettings settings(commandLine);
    const QString problem = unusableOptions(settings.readStampSettings());
    if (!problem.isEmpty()) {
        sayProblem(QString(), problem);
        return 2;
    }
    const QList<RunEntry> entries = batchEntries(commandLine.paths);
    if (entries.isEmpty()) {
        sayProblem(QString(), QStringLiteral("no PDF files in ") +
                                  commandLine.paths.join(QStringLiteral(", ")));
        return 1;
    }

    TerminalDialogs dialogs;
    ui::setDialogs(&dialogs);
    ListedFiles list(entries);
    TerminalProgress progress(errorIsTerminal());
    NoPointer pointer;
    PrintedDetails details;
    StampJob run(list, settings, progress, pointer, nullptr);
    run.setDetailsView(&details);
    run.setRunningListener([&](bool running) {
        if (running)
            progress.setFileCount(static_cast<int>(run.plan().files.size()));
    });
    run.setOutcomeListener([&](int, const FileOutcome& outcome) { progress.report(outcome); });

    // Ctrl+C (or SIGTERM): no further file is started and the ones under way finish; a second
    // one ends those too. The tool processes run in a process group of their own, so a
    // terminal's Ctrl+C reaches this program alone.
    interruptions = 0;
    lastStopSignal = 0;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    int acted = 0;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int seen = interruptions;
        if (seen == acted)
            return;
        acted = seen;
        progress.endBar();
        if (seen == 1) {
            run.requestStop();
            QTextStream(stderr) << "velatrix: stopping after the files under way (once more to "
                                   "stop them now)"
                                << Qt::endl;
        } else {
            run.stopNow();
        }
    });
    watch.start();
    run.start();
    watch.stop();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    progress.endBar();
    ui::setDialogs(nullptr);

    if (lastStopSignal == SIGTERM)
        return kTerminateExit;
    if (lastStopSignal == SIGINT)
        return kInterruptExit;
    const QList<FileOutcome>& outcomes = run.outcomes();
    if (outcomes.isEmpty())
        return 1; // the run could not begin; its message says why
    for (const FileOutcome& o : outcomes) {
        if (o.kind == FileOutcome::Kind::Failed || o.kind == FileOutcome::Kind::NotReached)
            return 1;
    }
    return 0;
}
