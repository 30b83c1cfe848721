#include "gui/window/ProgressBar.h"

#include <QCoreApplication>

#include <cmath>

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setProgressValue(0);
    setProgressText(QCoreApplication::translate("StampJob", kIdleText));
}

void ProgressBar::setProgressValue(double value) {
    m_value = value;
    const double shown = std::isfinite(value) ? qBound(0.0, value, 100.0) : 0.0;
    setValue(static_cast<int>(std::nearbyint(shown)));
}

void ProgressBar::setProgressText(const QString& text) {
    m_text = text;
    update();
}
