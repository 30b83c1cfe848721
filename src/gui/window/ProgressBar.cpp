#include "gui/window/ProgressBar.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (m_waiting)
            showNow();
    });
    setProgressValue(0);
    setProgressText(QCoreApplication::translate("StampJob", kIdleText));
}

void ProgressBar::setProgressValue(double value) {
    m_value = value;
    showSoon();
}

void ProgressBar::setProgressText(const QString& text) {
    m_text = text;
    showSoon();
}

// A bar that is not on the screen paints nothing, so it takes every change at once; a shown bar
// takes one at once when its last is kRefreshMs ago, else when that time is up.
void ProgressBar::showSoon() {
    if (!isVisible() || !m_shownAt.isValid() || m_shownAt.hasExpired(kRefreshMs)) {
        showNow();
        return;
    }
    m_waiting = true;
    if (!m_refresh.isActive())
        m_refresh.start(static_cast<int>(std::max<qint64>(kRefreshMs - m_shownAt.elapsed(), 0)));
}

void ProgressBar::showNow() {
    m_waiting = false;
    m_refresh.stop();
    m_shownAt.start();
    const double shown = std::isfinite(m_value) ? qBound(0.0, m_value, 100.0) : 0.0;
    const bool newText = m_shownText != m_text;
    m_shownText = m_text;
    // setValue paints at once when the value changes; a new text alone needs asking.
    const int before = value();
    setValue(static_cast<int>(std::nearbyint(shown)));
    if (newText && value() == before)
        update();
}
