#pragma once

// Small stand-ins for the window's parts that a run talks to: a plain list of entries, a plain
// settings record, a progress bar and a pointer that remember everything they were given.
// They take the window's place; the run itself, the tool and the files are real.

#include "core/files/FileSource.h"
#include "core/stamping/StampSettings.h"
#include "core/ui/ProgressDisplay.h"

#include "TestPointer.h"

#include <QList>
#include <QStringList>

#include <functional>

class PlainFileSource final : public FileSource {
public:
    QStringList entries;
    int Count() const override { return static_cast<int>(entries.size()); }
    QString ItemText(int index) const override {
        return index >= 1 && index <= entries.size() ? entries[index - 1] : QString();
    }
};

class PlainSettings final : public StampSettingsProvider {
public:
    StampSettings record;
    // Called after every read with the number of reads so far, so a test can change an option
    // at a known moment of the run.
    std::function<void(int)> afterRead;
    mutable int reads = 0;
    StampSettings readStampSettings() const override {
        const StampSettings copy = record;
        ++reads;
        if (afterRead)
            afterRead(reads);
        return copy;
    }
};

class RecordingProgress final : public ProgressDisplay {
public:
    struct Event {
        bool isValue;
        double value;
        QString text;
    };
    QList<Event> events;
    double value = 0;
    QString text = QStringLiteral("Progress Bar");
    std::function<void(const Event&)> onChange;

    double progressValue() const override { return value; }
    void setProgressValue(double v) override {
        value = v;
        record({true, v, QString()});
    }
    QString progressText() const override { return text; }
    void setProgressText(const QString& t) override {
        text = t;
        record({false, 0, t});
    }

    QList<double> values() const {
        QList<double> result;
        for (const Event& e : events)
            if (e.isValue)
                result.append(e.value);
        return result;
    }
    QStringList texts() const {
        QStringList result;
        for (const Event& e : events)
            if (!e.isValue)
                result.append(e.text);
        return result;
    }

private:
    void record(const Event& e) {
        events.append(e);
        if (onChange)
            onChange(e);
    }
};

// The run tests' name for the shared test pointer.
using RecordingPointer = TestPointer;
