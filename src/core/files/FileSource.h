#pragma once

#include <QString>

// The ordered input entries of a run, numbered 1 to Count().
class FileSource {
public:
    virtual ~FileSource() = default;
    virtual int Count() const = 0;
    virtual QString ItemText(int index) const = 0;
    // The folder entry `index` was found in when it came from a folder's tree; empty for a file
    // added on its own. Results keep their path below it when the folder structure is kept.
    virtual QString BaseFolder(int index) const {
        Q_UNUSED(index);
        return QString();
    }
    // Why entry `index` cannot be worked on at all (a folder of a walked tree that could not be
    // read); empty for an entry to stamp.
    virtual QString SkipReason(int index) const {
        Q_UNUSED(index);
        return QString();
    }
};
