/*
 * Applies an optional Qt style sheet, read from a fixed path under the program folder, to the
 * whole window; without the file nothing changes.
 */
#include "gui/window/Skin.h"

#include "core/ui/ErrorReport.h"
#include "gui/window/ControlLayout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QWidget>

namespace Skin {

QString skinFilePath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("x/o.cjs"));
}

void applySkin(QWidget* window, const QString& programFolder) {
    const QString path = skinFilePath(programFolder);
    if (!QFileInfo(path).isFile())
        return;
    // The background is set before the read, so it changes even when the file then cannot be
    // opened.
    ControlLayout::setBackground(window, QApplication::palette().color(QPalette::Button));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ui::StepError(
            QCoreApplication::translate("Skin", "The skin file \"%1\" could not be read: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    window->setStyleSheet(QString::fromUtf8(file.readAll()));
}

} // namespace Skin
