#pragma once

#include "core/ui/ProgressDisplay.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

// The window's progress display: a value from 0 to 100 set as a real number and a text drawn on
// the bar. The real value and the text are kept as given and read back unchanged at once; the
// bar itself shows the value rounded and held within 0..100. The text is shown literally (a
// "%" in a file name is not taken for one of the bar's placeholders).
//
// A run sets value and text for every file, and a file may take less than a millisecond, far
// less than painting the bar takes. So the bar shows a change at once when it has shown none for
// kRefreshMs, and otherwise the latest value and text together when that time is up: a burst
// of changes paints the bar a few dozen times a second at most, and what it shows in the end is
// always the last value and text given.
class ProgressBar : public QProgressBar, public ProgressDisplay {
    Q_OBJECT
public:
    // The text of a bar at rest, the same the run restores (translated in the run's context).
    static constexpr const char* kIdleText = QT_TRANSLATE_NOOP("StampJob", "Progress Bar");
    // The shortest time between two changes the bar shows.
    static constexpr int kRefreshMs = 40;

    explicit ProgressBar(QWidget* parent = nullptr);

    double progressValue() const override { return m_value; }
    void setProgressValue(double value) override;

    QString progressText() const override { return m_text; }
    void setProgressText(const QString& text) override;

    // What the bar draws: the progress text as shown, with no placeholder expansion.
    QString text() const override { return m_shownText; }

private:
    void showSoon();
    void showNow();

    double m_value = 0;
    QString m_text;
    QString m_shownText;
    QTimer m_refresh;        // runs while changes that came too soon wait to be shown
    QElapsedTimer m_shownAt; // when the bar last took a change
    bool m_waiting = false;  // a change waits for m_refresh
};
