#pragma once

#include "core/stamping/StampSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The program's command line:
//   velatrix                      the window
//   velatrix PATH...              the window with those files (and folders' files) in its list
//   velatrix --stamp [OPTIONS] PATH...   stamps without a window
//   velatrix --help | --version
struct CommandLine {
    enum class Mode { Window, Help, Version, Stamp, Bad };
    Mode mode = Mode::Window;
    QStringList paths;
    // --stamp: each option given, as a change of the stored settings, in the order given.
    QList<std::function<void(StampSettings&)>> changes;
    // Bad: what is wrong, in one line.
    QString error;

    // The stored settings with the options of the command line applied.
    StampSettings applied(StampSettings settings) const;
};

// Reads the arguments that follow the program's name.
CommandLine parseCommandLine(const QStringList& arguments);

// What --help prints.
QString usageText();
