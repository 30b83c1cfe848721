#include "app/CommandLine.h"
#include "app/HeadlessBatch.h"
#include "app/HelpTexts.h"
#include "core/stamping/ToolProvisioning.h"
#include "gui/window/MainWindow.h"
#include "gui/window/Translations.h"
#include "gui/window/WindowPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The window, with `paths` added to its list as a drop adds them once it shows.
int runWindow(int argc, char* argv[], const QStringList& paths) {
    QApplication app(argc, argv);
    installTranslations(app);
    // Tool folders of earlier runs whose program was killed before it could remove them.
    removeStaleToolFolders();
    MainWindow window;
    window.show();
    if (!paths.isEmpty())
        QTimer::singleShot(0, &window, [&window, paths] { addPathsToWindow(window, paths); });
    return app.exec();
}

// The batch needs no display: a plain core application, whatever QT_QPA_PLATFORM says.
int runBatch(int argc, char* argv[], const CommandLine& line) {
    QCoreApplication app(argc, argv);
    removeStaleToolFolders();
    int code = 0;
    // The run starts from the event loop, as a click in the window does.
    QTimer::singleShot(0, &app, [&] {
        code =
            line.mode == CommandLine::Mode::Watch ? runWatchedFolder(line) : runHeadlessBatch(line);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    return code;
}

} // namespace

int main(int argc, char* argv[]) {
    const CommandLine line = parseCommandLine(argumentsOf(argc, argv));
    switch (line.mode) {
    case CommandLine::Mode::Help:
        QTextStream(stdout) << usageText();
        return 0;
    case CommandLine::Mode::ManualPage:
        QTextStream(stdout) << manualPage(QStringLiteral(VELATRIX_VERSION));
        return 0;
    case CommandLine::Mode::Completion:
        QTextStream(stdout) << completionScript(line.shell);
        return 0;
    case CommandLine::Mode::Version:
        QTextStream(stdout) << "Velatrix " << VELATRIX_VERSION << Qt::endl;
        return 0;
    case CommandLine::Mode::Bad:
        QTextStream(stderr) << "velatrix: " << line.error << "\n(velatrix --help lists the options)"
                            << Qt::endl;
        return 2;
    case CommandLine::Mode::Stamp:
    case CommandLine::Mode::Watch:
        return runBatch(argc, argv, line);
    case CommandLine::Mode::Window:
        break;
    }
    return runWindow(argc, argv, line.paths);
}
