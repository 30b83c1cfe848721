// Drives the window's stamp run for bench/window-vs-batch.sh, as a user does it: the real
// window opens (its settings in a temporary folder of its own), the files go into its list as
// `velatrix FILE...` puts them there, the stamp is set on the window's controls, "Start
// Stamping" is clicked, and the driver waits for the run's closing message. It prints that
// message and exits 0 only when it says every file was stamped; 1 otherwise, 2 for a bad
// command line. Message boxes are answered by the tests' scripted dialogs, so nothing waits
// for a person; everything else (the window, the run, the tool) is what the program runs.
//
//   run_driver --output-folder DIR [--jobs N] [--text TEXT] [--position NAME] [--font NAME]
//              [--size N] [--settings DIR] FILE...
//
// --settings names the folder the window keeps its settings in (XDG_CONFIG_HOME): a run after
// the first then starts as a user's window does, with the settings the run before left there.
// By default each run starts with an empty store in a temporary folder of its own.
// --position and --font take the names `velatrix --stamp` takes (`bottom`, `reversediagonal`,
// `helvetica-bold`); without them the window's own defaults stay. --jobs is stored as the
// number of files stamped at once, as More Options stores it. Timings of the steps go to the
// error channel ("window ... ms, list ... ms, run ... ms"), so a profile can tell them apart.

#include "ScriptedDialogs.h"

#include "core/settings/SettingsKeys.h"
#include "core/stamping/ToolProvisioning.h"
#include "gui/filelist/FileList.h"
#include "gui/window/MainWindow.h"
#include "gui/window/MainWindowControls.h"
#include "gui/window/Translations.h"
#include "gui/window/WindowPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

struct DriverOptions {
    QString outputFolder;
    std::optional<int> jobs;
    QString text = QStringLiteral("Velatrix");
    QString position; // empty: the window's default
    QString font;
    QString size;
    QString settingsFolder;
    QStringList files;
};

int usage(const QString& problem) {
    QTextStream err(stderr);
    err << "run_driver: " << problem << "\nusage: run_driver --output-folder DIR [--jobs N] "
        << "[--text TEXT] [--position NAME] [--font NAME] [--size N] [--settings DIR] FILE..."
        << Qt::endl;
    return 2;
}

// The options and files of the command line; nothing (and a message) when they do not make a
// run.
std::optional<DriverOptions> readOptions(const QStringList& arguments) {
    DriverOptions options;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            options.files.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            usage(argument + QStringLiteral(" needs a value"));
            return std::nullopt;
        }
        const QString value = arguments[++i];
        if (argument == QLatin1String("--output-folder")) {
            options.outputFolder = value;
        } else if (argument == QLatin1String("--jobs")) {
            bool ok = false;
            options.jobs = value.toInt(&ok);
            if (!ok || *options.jobs < 0) {
                usage(QStringLiteral("--jobs takes a whole number from 0, not \"%1\"").arg(value));
                return std::nullopt;
            }
        } else if (argument == QLatin1String("--text")) {
            options.text = value;
        } else if (argument == QLatin1String("--position")) {
            options.position = value;
        } else if (argument == QLatin1String("--font")) {
            options.font = value;
        } else if (argument == QLatin1String("--size")) {
            options.size = value;
        } else if (argument == QLatin1String("--settings")) {
            options.settingsFolder = value;
        } else {
            usage(QStringLiteral("unknown option %1").arg(argument));
            return std::nullopt;
        }
    }
    if (options.outputFolder.isEmpty()) {
        usage(QStringLiteral("--output-folder is needed"));
        return std::nullopt;
    }
    if (options.files.isEmpty()) {
        usage(QStringLiteral("no files given"));
        return std::nullopt;
    }
    return options;
}

// A choice's value as the command line writes it: "Reverse-Diagonal" is "reversediagonal".
QString commandLineForm(QString value) {
    return value.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toLower();
}

// Selects the entry of `list` whose value the command line names `name` (compared as
// commandLineForm, or letter case aside for fonts). False when none is.
bool choose(QComboBox* list, const QString& name, bool wholeName) {
    for (int i = 0; i < list->count(); ++i) {
        const QString value = list->itemData(i).toString();
        const bool same = wholeName ? value.compare(name, Qt::CaseInsensitive) == 0
                                    : commandLineForm(value) == commandLineForm(name);
        if (same) {
            list->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// The stamp of the options on the window's own controls, as a user sets it.
bool setStamp(const MainWindowControls& ui, const DriverOptions& options) {
    ui.stampCustomTextOption->click();
    ui.customTextBox->setPlainText(options.text);
    ui.saveToFolderOption->click();
    ui.outputFolderBox->setText(QDir(options.outputFolder).absolutePath());
    if (!options.position.isEmpty() && !choose(ui.positionBox, options.position, false)) {
        usage(QStringLiteral("unknown position %1").arg(options.position));
        return false;
    }
    if (!options.font.isEmpty() && !choose(ui.fontBox, options.font, true)) {
        usage(QStringLiteral("unknown font %1").arg(options.font));
        return false;
    }
    if (!options.size.isEmpty())
        ui.fontSizeBox->setEditText(options.size);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer clock;
    clock.start();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<DriverOptions> options = readOptions(arguments);
    if (!options)
        return 2;
    // The window reads and writes its settings here, never in the user's own store.
    QTemporaryDir settingsHome;
    if (!settingsHome.isValid()) {
        std::fprintf(stderr, "run_driver: no temporary folder for the settings\n");
        return 1;
    }
    const QString configFolder = options->settingsFolder.isEmpty()
                                     ? settingsHome.filePath(QStringLiteral("config"))
                                     : QDir(options->settingsFolder).absolutePath();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(settingsHome.filePath(QStringLiteral("cache"))));

    QApplication app(argc, argv);
    if (options->jobs)
        settings::write(settings::Key::ParallelJobs, QString::number(*options->jobs));

    // What `velatrix FILE...` does before its window shows.
    installTranslations(app);
    removeStaleToolFolders();
    ScriptedDialogs dialogs;
    QTemporaryDir programFolder; // no skin, no pointer pictures beside the program
    MainWindow window(programFolder.path());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "run_driver: the window does not show\n");
        return 1;
    }
    const qint64 shown = clock.elapsed();
    const MainWindowControls& ui = window.controls();
    if (!setStamp(ui, *options))
        return 2;
    addPathsToWindow(window, options->files);
    const qint64 listed = clock.elapsed();
    if (ui.fileList->Count() != options->files.size() || !dialogs.messageTexts().isEmpty()) {
        std::fprintf(stderr, "run_driver: the list holds %d of %lld files%s%s\n",
                     ui.fileList->Count(), static_cast<long long>(options->files.size()),
                     dialogs.messageTexts().isEmpty() ? "" : ": ",
                     qPrintable(dialogs.messageTexts().join(QLatin1Char('\n'))));
        return 1;
    }

    QTest::mouseClick(ui.startButton, Qt::LeftButton);
    // The run waits for its files inside the click; should it ever return earlier, its closing
    // message is still awaited here.
    if (!QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, 3600 * 1000)) {
        std::fprintf(stderr, "run_driver: no closing message within an hour\n");
        return 1;
    }
    const qint64 ran = clock.elapsed();
    const QStringList messages = dialogs.messageTexts();
    std::fprintf(stderr, "window %lld ms, list %lld ms, run %lld ms\n",
                 static_cast<long long>(shown), static_cast<long long>(listed - shown),
                 static_cast<long long>(ran - listed));
    std::printf("%s\n", qPrintable(messages.join(QLatin1Char('\n'))));
    const bool allDone =
        messages == QStringList{QCoreApplication::translate("RunSummary", "Done.")};
    return allDone ? 0 : 1;
}
