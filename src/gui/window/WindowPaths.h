#pragma once

#include <QStringList>

class MainWindow;

// `velatrix PATH...`: the paths go into the window's list as a drop from a file manager puts
// them there (a folder adds every file of its tree), each made absolute first.
void addPathsToWindow(MainWindow& window, const QStringList& paths);
