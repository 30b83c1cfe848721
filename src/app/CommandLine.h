#pragma once

#include "core/stamping/StampSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The program's command line:
//   velatrix                      the window
//   velatrix PATH...              the window with those files (and folders' files) in its list
//   velatrix --stamp [OPTIONS] PATH...   stamps without a window
//   velatrix --unstamp [OPTIONS] PATH... takes this program's stamps off, without a window
//   velatrix --watch IN --output-folder OUT [OPTIONS]   stamps every PDF that appears in IN
//   velatrix --help | --version
// An option given twice counts once, with its last value.
struct CommandLine {
    enum class Mode { Window, Help, Version, ManualPage, Completion, Stamp, Watch, Bad };
    // How much a batch tells on the error channel.
    enum class Detail { Quiet, Normal, Verbose };
    Mode mode = Mode::Window;
    QStringList paths;
    // --files-from: a file that lists further paths, one a line ("-": standard input).
    std::optional<QString> filesFrom;
    // --password-file: the passwords of protected files (one for all, or FILE:PASSWORD lines).
    std::optional<QString> passwordFile;
    bool nulSeparated = false; // --null: the list's paths end with NUL bytes, not line breaks
    bool noSettings = false;   // --no-settings: the defaults alone, the store left unread
    bool dryRun = false;       // --dry-run: the plan printed, nothing written
    bool strict = false;       // --strict: warnings give exit code 3
    bool json = false;         // --json: events as JSON lines on standard output
    Detail detail = Detail::Normal;
    QString shell; // Completion: the shell the script is for
    // Watch: the folder watched, where each source goes once its result is written (empty:
    // it stays), and how long a new file's size and time must stay unchanged.
    QString watchFolder;
    QString doneFolder;
    double settleSeconds = 2;
    // --preset NAME, --preset-file FILE: a stored or exported preset under the options given,
    // over the stored settings.
    QString preset;
    QString presetFile;
    // --stamp: each option given, as a change of the stored settings, in the order given.
    QList<std::function<void(StampSettings&)>> changes;
    // Bad: what is wrong, in one line.
    QString error;

    // The stored settings with the options of the command line applied.
    StampSettings applied(StampSettings settings) const;
};

// Reads the arguments that follow the program's name.
CommandLine parseCommandLine(const QStringList& arguments);

// The stamp options of a preset file's run-option lines, read as the command line reads them:
// mode, report and file-list options are refused there (Bad, with the reason), and no file
// may be named.
CommandLine parseStampOptions(const QStringList& options);

// The values of --file-date, in the order of the file dates' list.
QStringList fileDateNames();

// A listed value as the command line compares it: without blanks and hyphens, lower case
// ("Reverse-Diagonal" gives "reversediagonal").
QString bareName(QString name);
