#pragma once

#include "core/files/FileListModel.h"
#include "core/files/FileSource.h"
#include "gui/filelist/DropFiles.h"

#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace ui {
class WindowPointer;
}

// The ordered list of input entries shown in the main window (fileList). The entries live in
// a FileListModel (plain texts, normally full paths, numbered 1 to Count() in insertion order;
// no validation, no duplicate check, no sorting); the widget shows them one row per entry and
// follows every change of the model. Change the entries through this class or its model, never
// through the tree widget's own item functions. As a FileSource it hands out the model's
// entries.
//
// The user removes the selected entry with the Delete key and takes back removals and clearings
// with Ctrl+Z; Ctrl+Up and Ctrl+Down move the selected entry one place, and dragging with a
// mouse button held down reorders entries too: the dragged text swaps places with the text
// under the pointer at every move, so it travels with the pointer while the other entries stay
// where they are. A double-click selects the entry and asks for its preview
// (entryDoubleClicked). Removal, clearing, moving and undoing are refused while the window
// shows the hourglass (work in progress). Files and folders dropped from a file manager are added
// (folders with their whole tree), in the order of the drop.
class FileList : public QTreeWidget, public FileSource {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    void Add(const QString& text, const QString& baseFolder = QString());
    int Count() const override;
    QString ItemText(int index) const override;
    // True when some entry equals `text` exactly, letter case included.
    bool listContains(const QString& text) const;

    // The entries themselves: what a run reads and what the rows show.
    FileListModel& entryModel() { return m_entries; }
    const FileListModel& entryModel() const { return m_entries; }

    // The main window's pointer: removal and clearing consult it, and a pointer move over the
    // list puts it back to the default unless it shows the hourglass. Not owned; may be null.
    void setWindowPointer(ui::WindowPointer* pointer) { m_windowPointer = pointer; }

    // Removes the selected entry. Does nothing while the hourglass shows, or when no entry is
    // selected. Returns whether an entry was removed.
    bool RemoveSelected();
    // "Clear List": removes every entry unless the hourglass shows. Returns whether it did.
    bool clearFileList();
    // Moves the selected entry `places` up (negative) or down, as far as the list goes; the
    // entry stays selected. Returns whether it moved.
    bool moveSelected(int places);
    // Puts back the entries of the last removal or clearing not yet taken back, at their
    // places. Returns whether there was one.
    bool undoRemoval();
    bool canUndoRemoval() const { return !m_removals.isEmpty(); }

signals:
    // A double-click on an entry, which is now the selected one.
    void entryDoubleClicked();
    // Whether a removal can be taken back has (or may have) changed.
    void undoAvailabilityChanged();

public:
    // The picture of the pointer while dragging an entry: "drag.ico" beside the program. When
    // it is missing or unreadable the pointer stays the arrow.
    QString dragPointerFile() const { return m_dragPointerFile; }
    void setDragPointerFile(const QString& path) { m_dragPointerFile = path; }

    // True between a mouse press in the list and its release.
    bool mouseIsDown() const { return m_mouseIsDown; }

    // Counts the times the list was hidden by the program (its window closed); a folder walk
    // that fills the list stops when the count changes under it. Minimising is not hiding.
    int hideGeneration() const { return m_hideGeneration; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Keeps the rows equal to the model's entries.
    void showInsertedEntries(int first, int last);
    void removeRows(int first, int last);
    void showChangedEntries(int first, int last);
    void showAllEntries();
    bool workInProgress() const;
    void itemClicked();
    // After a swap: scrolls one row when the pointer is on the first or last visible row.
    void autoScroll(int hoveredPosition, qreal screenY);
    void processPendingDrops();

    FileListModel m_entries;
    ui::WindowPointer* m_windowPointer = nullptr;
    QString m_dragPointerFile;
    bool m_mouseIsDown = false;
    // The entry that travels with the pointer. A persistent index: it follows its entry when
    // others are removed and becomes invalid when its own entry goes, so a reorder after that
    // does nothing.
    QPersistentModelIndex m_draggedItem;
    int m_hideGeneration = 0;
    QList<QList<DroppedPath>> m_pendingDrops;
    // What each removal and clearing took, latest last, for undoRemoval().
    struct RemovedEntry {
        int position; // 1-based, where it stood
        QString text;
        QString baseFolder;
    };
    QList<QList<RemovedEntry>> m_removals;
    void rememberRemoval(QList<RemovedEntry> entries);
    bool m_addingDrops = false;
};
