#pragma once

#include <QString>

// The ordered input entries of a run, numbered 1 to Count().
class FileSource {
public:
    virtual ~FileSource() = default;
    virtual int Count() const = 0;
    virtual QString ItemText(int index) const = 0;
};
