#pragma once

#include <QString>

// The progress bar a run reports to: a value from 0 to 100, kept as a real number, and a text
// drawn on the bar. The run reads both back before each tool call, so an implementation must
// return exactly what it was last given.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual double progressValue() const = 0;
    virtual void setProgressValue(double value) = 0;
    virtual QString progressText() const = 0;
    virtual void setProgressText(const QString& text) = 0;
};
