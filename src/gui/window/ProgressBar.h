#pragma once

#include "core/ui/ProgressDisplay.h"

#include <QProgressBar>

// The window's progress display: a value from 0 to 100 set as a real number and a text drawn on
// the bar. The real value is kept as given and read back unchanged; the bar itself shows it
// rounded and held within 0..100. The text is shown literally (a "%" in a file name is not
// taken for one of the bar's placeholders).
class ProgressBar : public QProgressBar, public ProgressDisplay {
    Q_OBJECT
public:
    // The text of a bar at rest, the same the run restores (translated in the run's context).
    static constexpr const char* kIdleText = QT_TRANSLATE_NOOP("StampJob", "Progress Bar");

    explicit ProgressBar(QWidget* parent = nullptr);

    double progressValue() const override { return m_value; }
    void setProgressValue(double value) override;

    QString progressText() const override { return m_text; }
    void setProgressText(const QString& text) override;

    // What the bar draws: the progress text as given, with no placeholder expansion.
    QString text() const override { return m_text; }

private:
    double m_value = 0;
    QString m_text;
};
