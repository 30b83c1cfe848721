#include "app/HeadlessBatch.h"

#include "app/StoredSettings.h"
#include "core/files/FileSource.h"
#include "core/files/FolderWalk.h"
#include "core/files/PathUtils.h"
#include "core/stamping/StampJob.h"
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

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

bool errorIsTerminal() {
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

class ListedFiles final : public FileSource {
public:
    explicit ListedFiles(QStringList files) : m_files(std::move(files)) {}
    int Count() const override { return static_cast<int>(m_files.size()); }
    QString ItemText(int index) const override { return m_files.value(index - 1); }

private:
    QStringList m_files;
};

// Message boxes as text on standard output; nothing waits for a person. The closing message
// offers "Details…", which a batch always takes: every file not stamped is then named.
class TerminalDialogs final : public ui::UnattendedDialogs {
public:
    ui::MessageAnswer messageBox(const QString& text, const QString& title, ui::MessageIcon,
                                 ui::MessageButtons buttons) override {
        QTextStream out(stdout);
        if (!title.isEmpty())
            out << title << ": ";
        out << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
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
};

// Every file that was not stamped, with its reason, one per line.
class PrintedDetails final : public RunDetailsView {
public:
    void showRunDetails(const QList<FileOutcome>& outcomes) override {
        QTextStream out(stdout);
        for (const FileOutcome& o : outcomes) {
            if (o.kind == FileOutcome::Kind::Failed)
                out << "failed: " << QDir::toNativeSeparators(o.sourcePath) << ": " << o.reason
                    << Qt::endl;
            else if (o.kind == FileOutcome::Kind::Skipped)
                out << "skipped: " << QDir::toNativeSeparators(o.sourcePath) << ": " << o.reason
                    << Qt::endl;
        }
    }
};

// The run's progress bar holds its value and text for the run to read back; what the user sees
// comes from each file's end (report()).
class TerminalProgress final : public ProgressDisplay {
public:
    TerminalProgress(int fileCount, bool bar) : m_count(fileCount), m_bar(bar) {}
    ~TerminalProgress() override { endBar(); }

    double progressValue() const override { return m_value; }
    void setProgressValue(double value) override { m_value = value; }
    QString progressText() const override { return m_text; }
    void setProgressText(const QString& text) override { m_text = text; }

    void report(const FileOutcome& outcome) {
        ++m_done;
        QTextStream err(stderr);
        const QString name = QDir::toNativeSeparators(outcome.sourcePath);
        if (m_bar) {
            const int filled = m_count > 0 ? m_done * kBarWidth / m_count : kBarWidth;
            err << "\r[" << QString(filled, QLatin1Char('#'))
                << QString(kBarWidth - filled, QLatin1Char('-')) << "] " << m_done << '/' << m_count
                << ' ' << fileNamePart(name).left(40) << "\x1b[K";
            if (m_done == m_count)
                endBar(); // the closing message starts on a line of its own
            err.flush();
            return;
        }
        err << '[' << m_done << '/' << m_count << "] ";
        switch (outcome.kind) {
        case FileOutcome::Kind::Stamped:
            err << "stamped " << name << " -> " << QDir::toNativeSeparators(outcome.resultPath);
            if (!outcome.batesRange.isEmpty())
                err << " (" << outcome.batesRange << ')';
            break;
        case FileOutcome::Kind::Skipped:
            err << "skipped " << name << ": " << outcome.reason;
            break;
        case FileOutcome::Kind::Failed:
            err << "failed " << name << ": " << outcome.reason;
            break;
        }
        err << Qt::endl;
    }

    void endBar() {
        if (m_bar && m_done > 0) {
            QTextStream err(stderr);
            err << Qt::endl;
            m_done = 0;
        }
    }

private:
    int m_count;
    bool m_bar;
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

// The store's settings with the command line's options; read afresh for every file, so a run
// behaves as the window's does.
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

// Every path the walks left out, one line each on the error channel, so that nothing is left
// out silently.
void printSkipped(const QList<SkippedPath>& skipped) {
    QTextStream err(stderr);
    for (const SkippedPath& entry : skipped)
        err << "velatrix: " << shownPath(QDir::toNativeSeparators(entry.path)) << ": "
            << entry.reason << Qt::endl;
}

// A reason the options leave nothing to run, or nothing.
QString unusableOptions(const StampSettings& s) {
    if (!s.stampKind)
        return QStringLiteral("nothing to stamp: give --date, --time, --date-time, --text or "
                              "--file-date");
    if (!isUsableFontSize(s.fontSize))
        return fontSizeProblem(s.fontSize) + QStringLiteral(" (--size)");
    if (s.outputMode == OutputMode::ChosenFolder && !QFileInfo(s.outputFolder).isDir())
        return s.outputFolder.isEmpty()
                   ? QStringLiteral("no output folder: give --output-folder DIR or "
                                    "--beside-source")
                   : QStringLiteral("the output folder does not exist: %1").arg(s.outputFolder);
    return QString();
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

int runHeadlessBatch(const CommandLine& commandLine) {
    BatchSettings settings(commandLine);
    const QString problem = unusableOptions(settings.readStampSettings());
    if (!problem.isEmpty()) {
        QTextStream(stderr) << "velatrix: " << problem << Qt::endl;
        return 2;
    }
    const FolderWalkResult found = batchFiles(commandLine.paths);
    printSkipped(found.skipped);
    const QStringList& files = found.files;
    if (files.isEmpty()) {
        QTextStream(stderr) << "velatrix: no PDF files in " << commandLine.paths.join(", ")
                            << Qt::endl;
        return 1;
    }

    TerminalDialogs dialogs;
    ui::setDialogs(&dialogs);
    ListedFiles list(files);
    TerminalProgress progress(static_cast<int>(files.size()), errorIsTerminal());
    NoPointer pointer;
    PrintedDetails details;
    StampJob run(list, settings, progress, pointer, nullptr);
    run.setDetailsView(&details);
    run.setOutcomeListener([&](int, const FileOutcome& outcome) {
        progress.report(outcome);
        if (interrupted)
            run.requestStop();
    });
    // Ctrl+C: no further file is started; the ones under way finish.
    interrupted = 0;
    std::signal(SIGINT, onInterrupt);
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (interrupted && !run.stopRequested()) {
            run.requestStop();
            QTextStream(stderr) << "\nStopping after the files under way..." << Qt::endl;
        }
    });
    watch.start();
    run.start();
    watch.stop();
    std::signal(SIGINT, SIG_DFL);
    progress.endBar();
    ui::setDialogs(nullptr);

    const QList<FileOutcome>& outcomes = run.outcomes();
    if (outcomes.isEmpty())
        return 1; // the run could not begin; its message says why
    for (const FileOutcome& o : outcomes) {
        if (o.kind == FileOutcome::Kind::Failed)
            return 1;
    }
    return interrupted ? 1 : 0;
}
