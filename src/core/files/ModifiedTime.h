#pragma once

#include <QString>

// Gives `target` the modified time of `source`, to the file system's full precision (a
// nanosecond on most), any time the system takes included (the epoch, or before it). Empty on
// success, else the system's reason.
QString copyModifiedTime(const QString& source, const QString& target);
