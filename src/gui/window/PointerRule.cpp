/*
 * Switches the window's pointer between the default and custom pointers as the mouse moves over
 * registered controls, and loads a cursor file with its hot spot. addControl tags each control, or
 * a scroll area's viewport, with its group's state and installs this object as its event filter.
 * eventFilter then reads that tag on every mouse move and sets the pointer only when it differs.
 */
#include "gui/window/PointerRule.h"

#include "core/ui/ErrorReport.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

namespace {
const char* const kPointerProperty = "velatrixPointer";
}

PointerRule::PointerRule(ui::WindowPointer& pointer, QObject* parent)
    : QObject(parent), m_pointer(pointer) {}

void PointerRule::addControl(QWidget* control, ui::PointerState state) {
    // A text area receives the mouse in its viewport, not in the frame around it.
    QWidget* target = control;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        target = area->viewport();
    // Without tracking, MouseMove arrives only while a button is held.
    target->setMouseTracking(true);
    target->setProperty(kPointerProperty, static_cast<int>(state));
    target->installEventFilter(this);
}

bool PointerRule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // A movement that a child passed up to its container belongs to the child, not here.
    const auto* move = static_cast<QMouseEvent*>(event);
    if (widget->childAt(move->position().toPoint()))
        return false;
    // The hourglass is never replaced here; it stays until the work that set it changes it.
    if (m_pointer.pointer() == ui::PointerState::Hourglass)
        return false;
    const auto state = static_cast<ui::PointerState>(widget->property(kPointerProperty).toInt());
    if (m_pointer.pointer() != state)
        m_pointer.setPointer(state);
    // The event is always passed on, so the control still gets its own mouse moves.
    return false;
}

QCursor loadCursorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ui::StepError(QCoreApplication::translate(
                                "PointerRule", "The pointer file \"%1\" could not be read: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    QImage image;
    // Bytes 10 to 13 are read below, so a file shorter than 14 bytes is refused even if a reader
    // could decode it.
    if (bytes.size() >= 14)
        image = QImage::fromData(bytes, "cur");
    if (image.isNull())
        image = QImage::fromData(bytes, "ico");
    if (bytes.size() < 14 || image.isNull()) {
        throw ui::StepError(
            QCoreApplication::translate("PointerRule", "The pointer file \"%1\" holds no picture.")
                .arg(QDir::toNativeSeparators(path)));
    }
    const auto byteAt = [&](int i) { return static_cast<int>(static_cast<uchar>(bytes.at(i))); };
    // Little-endian: byte 10 = 5 and byte 11 = 1 give 5 | 256 = 261, which on a 32-pixel-wide
    // image is clamped to 31.
    const int hotX = byteAt(10) | (byteAt(11) << 8);
    const int hotY = byteAt(12) | (byteAt(13) << 8);
    return QCursor(QPixmap::fromImage(image), qBound(0, hotX, image.width() - 1),
                   qBound(0, hotY, image.height() - 1));
}
