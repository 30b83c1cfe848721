#include "app/HeadlessBatch.h"

#include "app/DoneFolder.h"
#include "app/JsonEvents.h"
#include "app/PresetFile.h"
#include "app/StopRequests.h"
#include "app/StoredSettings.h"
#include "app/WatchJournal.h"
#include "app/WatchedFolder.h"
#include "core/files/FileSource.h"
#include "core/files/FolderWalk.h"
#include "core/files/PathUtils.h"
#include "core/settings/OptionTable.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/StampJob.h"
#include "core/stamping/ToolProtocol.h"
#include "core/ui/Dialogs.h"
#include "core/ui/ProgressDisplay.h"
#include "core/ui/WindowPointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int kBarWidth = 30;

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
    // `channel`: where the messages go (nullptr: nowhere, for --quiet).
    explicit TerminalDialogs(FILE* channel) : m_channel(channel) {}

    ui::MessageAnswer messageBox(const QString& text, const QString& title, ui::MessageIcon,
                                 ui::MessageButtons buttons) override {
        if (m_channel) {
            QTextStream out(m_channel);
            if (!title.isEmpty())
                out << title << ": ";
            out << QString(text).remove(QLatin1Char('\r')) << Qt::endl;
        }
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

private:
    FILE* m_channel;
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
            case FileOutcome::Kind::PasswordNeeded:
                out << "password: " << name << ": " << oneLine(o.reason) << Qt::endl;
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
    TerminalProgress(bool bar, CommandLine::Detail detail)
        : m_bar(bar && detail == CommandLine::Detail::Normal), m_detail(detail) {}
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
        if (m_detail == CommandLine::Detail::Quiet)
            return;
        QTextStream err(stderr);
        if (m_detail == CommandLine::Detail::Verbose) {
            for (const QString& line : outcome.toolLines)
                err << "cpdf: " << oneLine(line) << Qt::endl;
        }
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
        case FileOutcome::Kind::PasswordNeeded:
            err << "protected " << oneLine(name) << ": " << oneLine(outcome.reason);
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
        case FileOutcome::Kind::PasswordNeeded:
        case FileOutcome::Kind::Skipped:
        case FileOutcome::Kind::NotReached:
            sayProblem(outcome.sourcePath, outcome.reason);
            break;
        }
    }

    int m_count = 0;
    bool m_bar;
    CommandLine::Detail m_detail;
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
    case RunProblem::Kind::ResultNamePattern:
        return problem->message + QStringLiteral(" (--name)");
    case RunProblem::Kind::Picture:
        return problem->message; // it names the file

    case RunProblem::Kind::StampTime:
    case RunProblem::Kind::DateTimeTime:
        break;
    }
    return problem->message + QStringLiteral(" (--time)");
}

// The preset the command line names (--preset, then --preset-file over it) as values to lay
// over the store; nothing when it names none. `problem` says why a named one cannot be used.
std::optional<presets::Values> chosenPreset(const CommandLine& line, QString* problem) {
    if (line.preset.isEmpty() && line.presetFile.isEmpty())
        return std::nullopt;
    presets::Values values;
    if (!line.preset.isEmpty()) {
        const std::optional<presets::Values> stored = presets::presetValues(line.preset);
        if (!stored) {
            const QStringList names = presets::presetNames();
            *problem =
                QStringLiteral("there is no preset \"%1\" (%2)")
                    .arg(line.preset, names.isEmpty() ? QStringLiteral("none is stored")
                                                      : QStringLiteral("stored: ") +
                                                            names.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        values = *stored;
    }
    if (!line.presetFile.isEmpty()) {
        const PresetFileRead read = readPresetFile(line.presetFile);
        if (!read.error.isEmpty()) {
            *problem = read.error;
            return std::nullopt;
        }
        values.insert(read.values);
    }
    return values;
}

// Lays the command line's preset over the store for as long as `overlay` lives, then stops
// reading the store when --no-settings asks so. False when the preset cannot be used (the
// problem is said).
bool choosePreset(const CommandLine& line, std::optional<SettingsOverlay>& overlay) {
    QString problem;
    const std::optional<presets::Values> preset = chosenPreset(line, &problem);
    if (!problem.isEmpty()) {
        sayProblem(QString(), problem);
        return false;
    }
    if (preset)
        overlay.emplace(*preset, SettingsOverlay::Beneath::Store);
    if (line.noSettings)
        ignoreStoredSettings();
    return true;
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

namespace {

void writeJson(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

// The paths a --files-from list holds, in its order, and the names in it that cannot be
// opened (bytes that are not UTF-8, which the program's paths cannot carry).
struct FileList {
    QStringList paths;
    QStringList unusable; // each with its reason, for a problem line
    QString error;        // the list itself could not be read
};

FileList readFileList(const QString& listPath, bool nulSeparated) {
    FileList list;
    QFile file;
    const bool standardInput = listPath == QLatin1String("-");
    const bool opened = standardInput
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(listPath), file.open(QIODevice::ReadOnly));
    if (!opened) {
        list.error = QStringLiteral("%1: the list cannot be read: %2")
                         .arg(standardInput ? QStringLiteral("standard input") : listPath,
                              file.errorString());
        return list;
    }
    const QByteArray bytes = file.readAll();
    const char separator = nulSeparated ? '\0' : '\n';
    int number = 0;
    for (QByteArray name : bytes.split(separator)) {
        ++number;
        if (!nulSeparated && name.endsWith('\r'))
            name.chop(1);
        if (name.isEmpty())
            continue;
        const QString path = QString::fromUtf8(name);
        if (path.toUtf8() != name) {
            list.unusable.append(QStringLiteral("%1 (entry %2 of the list): the name is not "
                                                "UTF-8 and cannot be opened")
                                     .arg(path)
                                     .arg(number));
            continue;
        }
        list.paths.append(path);
    }
    return list;
}

// --dry-run: what the run would do with each file, with nothing written. The result names are
// claimed as a run claims them (so the plan numbers around another run's names) and released
// again at once.
int printPlan(const QList<RunEntry>& entries, const StampSettings& settings,
              const CommandLine& line) {
    RunPlan plan;
    {
        ResultClaims claims;
        plan = planRun(entries, settings, claims);
        claims.releaseAll();
    }
    if (line.json)
        writeJson(jsonevents::planned(plan, true));
    QTextStream out(stdout);
    bool failing = false;
    for (const PlannedFile& file : plan.files) {
        failing = failing || file.action == PlannedFile::Action::Fail;
        if (line.json) {
            writeJson(jsonevents::plannedFile(file));
            continue;
        }
        const QString source = oneLine(QDir::toNativeSeparators(file.source));
        switch (file.action) {
        case PlannedFile::Action::Stamp:
            out << "stamp " << source << " -> " << oneLine(QDir::toNativeSeparators(file.result));
            if (!file.renamedBecause.isEmpty())
                out << " (numbered: " << oneLine(file.renamedBecause) << ')';
            break;
        case PlannedFile::Action::Skip:
            out << "skip " << source << ": " << oneLine(file.reason);
            break;
        case PlannedFile::Action::Fail:
            out << "fail " << source << ": " << oneLine(file.reason);
            break;
        }
        out << Qt::endl;
    }
    return failing ? 1 : 0;
}

// The batch's exit code from its outcomes: 1 when any file failed, was not reached or could not
// be opened without the right password, 3 with
// --strict when a file has warnings, else 0.
int exitCodeOf(const QList<FileOutcome>& outcomes, bool strict) {
    bool warned = false;
    for (const FileOutcome& o : outcomes) {
        if (o.kind == FileOutcome::Kind::Failed || o.kind == FileOutcome::Kind::NotReached ||
            o.kind == FileOutcome::Kind::PasswordNeeded)
            return 1;
        warned = warned || o.kind == FileOutcome::Kind::StampedWithWarnings;
    }
    return strict && warned ? 3 : 0;
}

} // namespace

int runHeadlessBatch(const CommandLine& commandLine) {
    ignoreBrokenPipes();
    std::optional<SettingsOverlay> preset;
    if (!choosePreset(commandLine, preset))
        return 2;
    BatchSettings settings(commandLine);
    const StampSettings chosen = settings.readStampSettings();
    const QString problem = unusableOptions(chosen);
    if (!problem.isEmpty()) {
        sayProblem(QString(), problem);
        return 2;
    }
    QStringList paths = commandLine.paths;
    bool unusableListed = false;
    if (commandLine.filesFrom) {
        const FileList list = readFileList(*commandLine.filesFrom, commandLine.nulSeparated);
        if (!list.error.isEmpty()) {
            sayProblem(QString(), list.error);
            return 2;
        }
        for (const QString& unusable : list.unusable)
            sayProblem(QString(), unusable);
        unusableListed = !list.unusable.isEmpty();
        paths += list.paths;
    }
    std::optional<PasswordFile> passwords;
    if (commandLine.passwordFile) {
        QString why;
        passwords = PasswordFile::read(*commandLine.passwordFile, &why);
        if (!passwords) {
            sayProblem(QString(),
                       QStringLiteral("--password-file %1: %2")
                           .arg(QDir::toNativeSeparators(*commandLine.passwordFile), why));
            return 2;
        }
    }
    const QList<RunEntry> entries = batchEntries(paths);
    if (entries.isEmpty()) {
        if (!unusableListed)
            sayProblem(QString(), paths.isEmpty() ? QStringLiteral("no files given")
                                                  : QStringLiteral("no PDF files in ") +
                                                        paths.join(QStringLiteral(", ")));
        if (commandLine.json)
            writeJson(jsonevents::finished({}, 1));
        return 1;
    }
    if (commandLine.dryRun) {
        const int code = printPlan(entries, chosen, commandLine);
        return unusableListed ? 1 : code;
    }

    FILE* messages = commandLine.detail == CommandLine::Detail::Quiet ? nullptr
                     : commandLine.json                               ? stderr
                                                                      : stdout;
    TerminalDialogs dialogs(messages);
    ui::setDialogs(&dialogs);
    ListedFiles list(entries);
    TerminalProgress progress(errorIsTerminal(), commandLine.detail);
    NoPointer pointer;
    PrintedDetails details;
    StampJob run(list, settings, progress, pointer, nullptr);
    if (!commandLine.json)
        run.setDetailsView(&details);
    if (passwords)
        run.setPasswords([&passwords] { return std::make_unique<PasswordFile>(*passwords); });
    run.setRunningListener([&](bool running) {
        if (!running)
            return;
        progress.setFileCount(static_cast<int>(run.plan().files.size()));
        if (commandLine.json)
            writeJson(jsonevents::planned(run.plan(), false));
    });
    run.setStartListener([&](int index) {
        if (commandLine.json)
            writeJson(jsonevents::started(index, run.plan().files.value(index - 1).source));
    });
    run.setOutcomeListener([&](int index, const FileOutcome& outcome) {
        progress.report(outcome);
        if (commandLine.json)
            writeJson(jsonevents::fileDone(index, outcome));
    });

    // Ctrl+C (or SIGTERM): no further file is started and the ones under way finish; a second
    // one ends those too. The tool processes run in a process group of their own, so a
    // terminal's Ctrl+C reaches this program alone.
    StopRequests stops;
    bool running = true;
    QObject::connect(&stops, &StopRequests::requested, [&](int count) {
        if (!running)
            return;
        progress.endBar();
        if (count == 1) {
            run.requestStop();
            QTextStream(stderr) << "velatrix: stopping after the files under way (once more to "
                                   "stop them now)"
                                << Qt::endl;
        } else {
            run.stopNow();
        }
    });
    run.start();
    running = false;
    progress.endBar();
    ui::setDialogs(nullptr);

    const QList<FileOutcome>& outcomes = run.outcomes();
    int code = exitCodeOf(outcomes, commandLine.strict);
    if (outcomes.isEmpty() || unusableListed)
        code = 1; // the run could not begin (its message says why), or a listed name was lost
    if (stops.exitCode() != 0)
        code = stops.exitCode();
    if (commandLine.json)
        writeJson(jsonevents::finished(outcomes, code));
    return code;
}

namespace {

// The folders of a watch, checked before it starts: a reason it cannot run, or nothing.
QString unusableWatchFolders(const CommandLine& line, const StampSettings& chosen) {
    const auto same = [](const QString& a, const QString& b) {
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    };
    if (!QFileInfo(line.watchFolder).isDir())
        return QStringLiteral("%1: the watched folder does not exist").arg(line.watchFolder);
    if (chosen.outputMode != OutputMode::ChosenFolder)
        return QStringLiteral("--watch puts its results into an output folder: give "
                              "--output-folder DIR (results beside their sources would be "
                              "watched themselves)");
    if (same(chosen.outputFolder, line.watchFolder))
        return QStringLiteral("%1: the output folder cannot be the watched folder")
            .arg(chosen.outputFolder);
    if (!line.doneFolder.isEmpty()) {
        if (!QFileInfo(line.doneFolder).isDir())
            return QStringLiteral("%1: the done folder does not exist").arg(line.doneFolder);
        if (same(line.doneFolder, line.watchFolder) || same(line.doneFolder, chosen.outputFolder))
            return QStringLiteral("%1: the done folder must differ from the watched and the "
                                  "output folder")
                .arg(line.doneFolder);
    }
    return QString();
}

// The journal's word for an outcome; empty for one that must be tried again next time.
QString journalStatus(const FileOutcome& outcome) {
    switch (outcome.kind) {
    case FileOutcome::Kind::Stamped:
    case FileOutcome::Kind::StampedWithWarnings:
        return QStringLiteral("stamped");
    case FileOutcome::Kind::Skipped:
        return QStringLiteral("skipped");
    case FileOutcome::Kind::Failed:
        return QStringLiteral("failed");
    case FileOutcome::Kind::PasswordNeeded: // tried again at the next start, given a password
    case FileOutcome::Kind::NotReached:
        break;
    }
    return QString();
}

} // namespace

int runWatchedFolder(const CommandLine& given) {
    // Every path of the reports absolute, as with --stamp's folders.
    CommandLine commandLine = given;
    commandLine.changes.append([](StampSettings& s) {
        if (!s.outputFolder.isEmpty())
            s.outputFolder = QDir::cleanPath(QFileInfo(s.outputFolder).absoluteFilePath());
    });
    if (!commandLine.doneFolder.isEmpty())
        commandLine.doneFolder = QDir::cleanPath(QFileInfo(given.doneFolder).absoluteFilePath());
    ignoreBrokenPipes();
    std::optional<SettingsOverlay> preset;
    if (!choosePreset(commandLine, preset))
        return 2;
    BatchSettings settings(commandLine);
    const StampSettings chosen = settings.readStampSettings();
    QString problem = unusableOptions(chosen);
    if (problem.isEmpty())
        problem = unusableWatchFolders(commandLine, chosen);
    WatchJournal journal;
    if (problem.isEmpty())
        journal.open(chosen.outputFolder, &problem);
    if (!problem.isEmpty()) {
        sayProblem(QString(), problem);
        return 2;
    }
    const QString watched = QDir::cleanPath(QFileInfo(commandLine.watchFolder).absoluteFilePath());
    WatchedFolder folder(watched, chosen.keepFolderStructure,
                         {chosen.outputFolder, commandLine.doneFolder},
                         static_cast<int>(commandLine.settleSeconds * 1000), journal);

    FILE* messages = commandLine.detail == CommandLine::Detail::Quiet ? nullptr
                     : commandLine.json                               ? stderr
                                                                      : stdout;
    TerminalDialogs dialogs(messages);
    ui::setDialogs(&dialogs);
    TerminalProgress progress(false, commandLine.detail);
    NoPointer pointer;

    StopRequests stops;
    bool journalBroken = false; // nothing more is stamped without a journal
    const auto stopping = [&] { return stops.count() > 0 || journalBroken; };

    QEventLoop loop;
    StampJob* current = nullptr;
    bool busy = false;
    int reported = 0; // files reported so far: the next file's index is one more
    int code = 0;
    QList<FileOutcome> outcomes;

    const auto moveToDone = [&](const QString& source, const QString& relativePath, int index) {
        QString error;
        const QString moved =
            moveToDoneFolder(source, commandLine.doneFolder, relativePath, &error);
        if (!error.isEmpty())
            sayProblem(QString(), error);
        if (!moved.isEmpty() && commandLine.json)
            writeJson(jsonevents::moved(index, source, moved));
    };

    // One pass: the files that became ready are stamped as one run.
    const auto stampReady = [&] {
        const QList<WatchedFolder::ReadyFile> ready = folder.takeReady();
        QList<RunEntry> entries;
        QList<WatchedFolder::ReadyFile> toStamp;
        for (const WatchedFolder::ReadyFile& file : ready) {
            if (!file.alreadyStamped) {
                entries.append({QDir::toNativeSeparators(file.path), watched, QString()});
                toStamp.append(file);
            } else if (!commandLine.doneFolder.isEmpty()) {
                moveToDone(file.path, file.key.relativePath, 0); // a move the last run left
            }
        }
        if (entries.isEmpty())
            return;
        ListedFiles list(entries);
        StampJob run(list, settings, progress, pointer, nullptr);
        current = &run;
        const int first = reported;
        run.setRunningListener([&](bool running) {
            if (running)
                progress.setFileCount(static_cast<int>(run.plan().files.size()));
        });
        run.setStartListener([&](int index) {
            if (commandLine.json)
                writeJson(
                    jsonevents::started(first + index, run.plan().files.value(index - 1).source));
        });
        run.setOutcomeListener([&](int index, const FileOutcome& outcome) {
            progress.report(outcome);
            const WatchedFolder::ReadyFile& file = toStamp[index - 1];
            const QString status = journalStatus(outcome);
            QString error;
            if (!status.isEmpty() && !journal.record(file.key, status, &error)) {
                sayProblem(QString(), error);
                code = 1;
                journalBroken = true;
                run.requestStop();
            }
            if (commandLine.json)
                writeJson(jsonevents::fileDone(first + index, outcome));
            outcomes.append(outcome);
            if (outcome.stamped() && !commandLine.doneFolder.isEmpty())
                moveToDone(file.path, file.key.relativePath, first + index);
        });
        reported += static_cast<int>(entries.size());
        run.start();
        current = nullptr;
    };

    // The requests come through a timer of their own: a timer does not fire again while its
    // own handler runs, and the passes below run the stamping inside their handler.
    QObject::connect(&stops, &StopRequests::requested, [&](int count) {
        if (current && count == 1)
            current->requestStop();
        else if (current)
            current->stopNow();
        if (!busy)
            loop.quit();
    });
    QTimer tick;
    tick.setInterval(std::clamp(static_cast<int>(commandLine.settleSeconds * 250), 50, 1000));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (busy || stopping())
            return;
        busy = true;
        stampReady();
        busy = false;
        if (stopping())
            loop.quit();
    });
    QObject::connect(&folder, &WatchedFolder::changed, &folder, &WatchedFolder::rescan);
    folder.rescan();
    tick.start();
    if (messages && !commandLine.json)
        QTextStream(stderr) << "velatrix: watching " << oneLine(watched) << Qt::endl;
    loop.exec();
    tick.stop();
    ui::setDialogs(nullptr);
    if (commandLine.json)
        writeJson(jsonevents::finished(outcomes, code));
    return code;
}
