// Runs "Start Stamping" without a window: the real run, the embedded tool, the given files. It
// prints the closing message and exits with 0 when every file was stamped, 1 otherwise. Tests
// start two of these at once; the benchmark times it against a plain loop of tool calls.
//
//   stamprun_driver --output-folder FOLDER [--text TEXT] FILE...
//   stamprun_driver --source-folder [--text TEXT] FILE...
//
// --jobs N runs up to N tool processes at once (default 1).
//
// --quit-at-file N asks the application to quit as file N starts, as closing the window does.

#include "RunSeams.h"

#include "core/stamping/StampJob.h"
#include "core/ui/Dialogs.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace {

// Message boxes become lines on standard output; nothing here ever waits for a person.
class PrintedDialogs final : public ui::UnattendedDialogs {
public:
    QStringList messages;
    ui::MessageAnswer messageBox(const QString& text, const QString&, ui::MessageIcon,
                                 ui::MessageButtons) override {
        messages.append(text);
        QTextStream(stdout) << text << Qt::endl;
        return ui::MessageAnswer::Ok;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    PlainFileSource files;
    PlainSettings settings;
    settings.record.stampKind = StampKind::CustomText;
    settings.record.customText = QStringLiteral("Velatrix");
    settings.record.positionIndex = 1;
    settings.record.positionName = QStringLiteral("Top Left");
    settings.record.fontName = QStringLiteral("Helvetica");
    settings.record.fontSize = QStringLiteral("36");
    settings.record.colorValue = 255;
    settings.record.jobs = 1; // one tool process at a time unless --jobs says otherwise

    int quitAtFile = 0;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--output-folder") && i + 1 < args.size()) {
            settings.record.outputMode = OutputMode::ChosenFolder;
            settings.record.outputFolder = args[++i];
        } else if (args[i] == QLatin1String("--source-folder")) {
            settings.record.outputMode = OutputMode::SourceFolder;
        } else if (args[i] == QLatin1String("--quit-at-file") && i + 1 < args.size()) {
            quitAtFile = args[++i].toInt();
        } else if (args[i] == QLatin1String("--jobs") && i + 1 < args.size()) {
            settings.record.jobs = args[++i].toInt();
        } else if (args[i] == QLatin1String("--text") && i + 1 < args.size()) {
            settings.record.customText = args[++i];
        } else {
            files.entries.append(args[i]);
        }
    }

    PrintedDialogs dialogs;
    ui::setDialogs(&dialogs);
    RecordingProgress progress;
    RecordingPointer pointer;
    int filesStarted = 0;
    progress.onChange = [&](const RecordingProgress::Event& e) {
        if (e.isValue && e.value > 0 && ++filesStarted == quitAtFile)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    };
    StampJob run(files, settings, progress, pointer, nullptr);
    // The click arrives from the running event loop, as a button's does in the window.
    QTimer::singleShot(0, &app, [&] {
        run.start();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    ui::setDialogs(nullptr);
    return dialogs.messages == QStringList{QStringLiteral("Done.")} ? 0 : 1;
}
