#pragma once

#include <QString>

// A path that work on many files had to leave out, and why: a folder a walk could not read, a
// name no path text can hold. Reports list these; nothing is left out without one.
struct SkippedPath {
    QString path;   // the full path; a name that is not valid UTF-8 holds replacement characters
    QString reason; // in plain words, lower case, no closing full stop: "PATH: reason" reads
    bool operator==(const SkippedPath&) const = default;
};

// The reason given for a name that no path text of the program can hold, so that nothing can
// open it: on Unix, a name whose bytes are not valid UTF-8.
inline QString unrepresentableNameReason() {
    return QStringLiteral("the name is not valid UTF-8");
}
