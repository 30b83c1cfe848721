#include "gui/filelist/FileList.h"

#include "core/ui/ApplicationInfo.h"
#include "core/ui/WindowPointer.h"
#include "gui/filelist/DropFiles.h"
#include "gui/filelist/PathDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace {

// Drop actions in order of preference. A move is never accepted: the source would delete
// the files it believes we took.
Qt::DropAction acceptableAction(Qt::DropActions possible) {
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

template <typename DragEvent> bool acceptFileDrag(DragEvent* event) {
    const Qt::DropAction action = acceptableAction(event->possibleActions());
    if (action == Qt::IgnoreAction || droppedFilePaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

// A row shows its entry (shortened to the list's width by PathDelegate); the whole text is the
// row's tooltip.
void showEntry(QTreeWidgetItem* item, const QString& text) {
    item->setText(0, text);
    item->setToolTip(0, text);
}

} // namespace

FileList::FileList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(1);
    setHeaderLabels({QCoreApplication::translate("FileList", " PDF File(s)")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    showPathsInListWidth(this);
    const QString tip = QCoreApplication::translate(
        "FileList", "Drag and drop files here. Delete removes the selected item, Ctrl+Z "
                    "brings it back, Ctrl+Up and Ctrl+Down move it, a double-click previews "
                    "it. Rest the pointer on an entry to read its full path.");
    setToolTip(tip);
    viewport()->setToolTip(tip);
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(true);
    setFont(font);
    // Entries are reordered by our own swapping, never dragged out of the list; drops of
    // files from outside are welcome.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Every pointer move over the list counts (the window's pointer rule), not only drags.
    viewport()->setMouseTracking(true);
    m_dragPointerFile = QDir(ui::programDataFolder()).filePath(QStringLiteral("drag.ico"));

    connect(&m_entries, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { showInsertedEntries(first, last); });
    connect(&m_entries, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { removeRows(first, last); });
    connect(&m_entries, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                showChangedEntries(topLeft.row(), bottomRight.row());
            });
    connect(&m_entries, &QAbstractItemModel::modelReset, this, &FileList::showAllEntries);
}

void FileList::showInsertedEntries(int first, int last) {
    for (int row = first; row <= last; ++row) {
        auto* item = new QTreeWidgetItem();
        showEntry(item, m_entries.ItemText(row + 1));
        insertTopLevelItem(row, item);
    }
}

void FileList::removeRows(int first, int last) {
    for (int row = last; row >= first; --row)
        delete takeTopLevelItem(row);
}

void FileList::showChangedEntries(int first, int last) {
    for (int row = first; row <= last; ++row) {
        if (QTreeWidgetItem* item = topLevelItem(row))
            showEntry(item, m_entries.ItemText(row + 1));
    }
}

void FileList::showAllEntries() {
    clear();
    showInsertedEntries(0, m_entries.Count() - 1);
}

void FileList::Add(const QString& text, const QString& baseFolder) {
    m_entries.Add(text, baseFolder);
}

int FileList::Count() const {
    return m_entries.Count();
}

QString FileList::ItemText(int index) const {
    return m_entries.ItemText(index);
}

bool FileList::listContains(const QString& text) const {
    return m_entries.Contains(text);
}

bool FileList::workInProgress() const {
    return m_windowPointer && m_windowPointer->pointer() == ui::PointerState::Hourglass;
}

bool FileList::RemoveSelected() {
    if (workInProgress() || Count() == 0)
        return false;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return false;
    const int position = indexOfTopLevelItem(selected.first()) + 1;
    const RemovedEntry removed{position, m_entries.ItemText(position),
                               m_entries.BaseFolder(position)};
    if (!m_entries.Remove(position))
        return false;
    // The entry that took its place is the selected one, so Delete goes on down the list.
    if (Count() > 0)
        setCurrentItem(topLevelItem(std::min(position, Count()) - 1));
    rememberRemoval({removed});
    return true;
}

bool FileList::clearFileList() {
    if (workInProgress())
        return false;
    QList<RemovedEntry> removed;
    for (int position = 1; position <= Count(); ++position)
        removed.append({position, m_entries.ItemText(position), m_entries.BaseFolder(position)});
    m_entries.Clear();
    if (!removed.isEmpty())
        rememberRemoval(removed);
    return true;
}

void FileList::rememberRemoval(QList<RemovedEntry> entries) {
    // Enough to take back a few slips; a long session's removals are not all kept.
    constexpr int kKeptRemovals = 50;
    m_removals.append(std::move(entries));
    if (m_removals.size() > kKeptRemovals)
        m_removals.removeFirst();
    emit undoAvailabilityChanged();
}

bool FileList::undoRemoval() {
    if (workInProgress() || m_removals.isEmpty())
        return false;
    const QList<RemovedEntry> entries = m_removals.takeLast();
    for (const RemovedEntry& entry : entries)
        m_entries.Insert(entry.position, entry.text, entry.baseFolder);
    setCurrentItem(topLevelItem(std::min(entries.first().position, Count()) - 1));
    emit undoAvailabilityChanged();
    return true;
}

bool FileList::moveSelected(int places) {
    if (workInProgress())
        return false;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return false;
    const int from = indexOfTopLevelItem(selected.first()) + 1;
    const int to = std::clamp(from + places, 1, Count());
    if (to == from)
        return false;
    const int step = to > from ? 1 : -1;
    for (int position = from; position != to; position += step)
        m_entries.Swap(position, position + step);
    setCurrentItem(topLevelItem(to - 1));
    return true;
}

void FileList::itemClicked() {
    // The drag picture is read afresh at every click, so a replaced file takes effect at once.
    const QPixmap picture(m_dragPointerFile);
    if (picture.isNull())
        viewport()->setCursor(Qt::ArrowCursor);
    else
        viewport()->setCursor(QCursor(picture));
    const QList<QTreeWidgetItem*> selected = selectedItems();
    m_draggedItem = selected.isEmpty() ? QPersistentModelIndex()
                                       : QPersistentModelIndex(indexFromItem(selected.first()));
}

void FileList::mousePressEvent(QMouseEvent* event) {
    m_mouseIsDown = true;
    if (!itemAt(event->position().toPoint())) {
        // A press on empty space keeps the selection: a double-click there still removes the
        // selected entry. It drags nothing, though: moving on from there reorders nothing.
        m_draggedItem = QPersistentModelIndex();
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
    itemClicked();
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event) {
    m_mouseIsDown = true;
    event->accept();
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
        setCurrentItem(item);
        emit entryDoubleClicked();
    }
}

void FileList::mouseMoveEvent(QMouseEvent* event) {
    if (m_windowPointer && m_windowPointer->pointer() != ui::PointerState::Hourglass)
        m_windowPointer->setPointer(ui::PointerState::Default);
    if (!m_mouseIsDown) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();

    QTreeWidgetItem* hover = itemAt(event->position().toPoint()); // HoverItem
    QTreeWidgetItem* dragged = m_draggedItem.isValid() ? itemFromIndex(m_draggedItem) : nullptr;
    if (!hover || !dragged)
        return;
    const int draggedPosition = indexOfTopLevelItem(dragged) + 1;
    const int hoveredPosition = indexOfTopLevelItem(hover) + 1;
    if (ItemText(draggedPosition) == ItemText(hoveredPosition))
        return;
    m_entries.Swap(draggedPosition, hoveredPosition);
    {
        // Selecting the entry must not scroll it into view on its own: scrolling is the
        // auto-scroll's alone, one row at a time.
        const bool scrollToCurrent = hasAutoScroll();
        setAutoScroll(false);
        setCurrentItem(hover);
        setAutoScroll(scrollToCurrent);
    }
    m_draggedItem = QPersistentModelIndex(indexFromItem(hover));

    autoScroll(hoveredPosition, event->globalPosition().y());
}

void FileList::autoScroll(int hoveredPosition, qreal screenY) {
    // The bands are the list's first and last visible row, wherever the window stands on the
    // screen: dragging onto either brings the next entry beyond it into view by one row.
    const QRect hoveredRect = visualItemRect(topLevelItem(hoveredPosition - 1));
    const int rowHeight = hoveredRect.height();
    const qreal top = viewport()->mapToGlobal(QPoint(0, 0)).y();
    const qreal bottom = top + viewport()->height();
    int neighbour = 0; // the entry to bring into view, 1-based; 0 for none
    int direction = 0;
    if (screenY < top + rowHeight && hoveredPosition >= 2) {
        neighbour = hoveredPosition - 1;
        direction = -1;
    } else if (screenY >= bottom - rowHeight && hoveredPosition + 1 <= Count()) {
        neighbour = hoveredPosition + 1;
        direction = 1;
    }
    if (neighbour == 0)
        return;
    const QRect neighbourRect = visualItemRect(topLevelItem(neighbour - 1));
    if (viewport()->rect().contains(neighbourRect))
        return; // already in full view
    QScrollBar* bar = verticalScrollBar();
    const int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : rowHeight;
    bar->setValue(bar->value() + direction * step);
}

void FileList::mouseReleaseEvent(QMouseEvent* event) {
    m_mouseIsDown = false;
    viewport()->setCursor(Qt::ArrowCursor);
    QTreeWidget::mouseReleaseEvent(event);
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        RemoveSelected();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        event->modifiers() == Qt::ControlModifier) {
        moveSelected(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undoRemoval();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FileList::dragEnterEvent(QDragEnterEvent* event) {
    acceptFileDrag(event);
}

void FileList::dragMoveEvent(QDragMoveEvent* event) {
    acceptFileDrag(event);
}

void FileList::dropEvent(QDropEvent* event) {
    const QList<DroppedPath> paths = droppedFilePaths(event->mimeData());
    if (!acceptFileDrag(event))
        return;
    // The drop is acknowledged at once so the file manager is not kept waiting; the paths
    // are added right after, one drop after the other, each folder expanded in place.
    m_pendingDrops.append(paths);
    if (!m_addingDrops)
        QMetaObject::invokeMethod(this, &FileList::processPendingDrops, Qt::QueuedConnection);
}

void FileList::processPendingDrops() {
    if (m_addingDrops)
        return;
    const QPointer<FileList> self(this); // folder walks let events run; the window may close
    m_addingDrops = true;
    const int generation = m_hideGeneration;
    while (self && m_hideGeneration == generation && !m_pendingDrops.isEmpty()) {
        const QList<DroppedPath> paths = m_pendingDrops.takeFirst();
        addDroppedPaths(*this, paths);
    }
    if (self) {
        if (m_hideGeneration != generation)
            m_pendingDrops.clear(); // the window closed: the rest of the drops is dropped too
        m_addingDrops = false;
    }
}

void FileList::hideEvent(QHideEvent* event) {
    // The system hides a minimised window's widgets too (spontaneously); that is no reason to
    // stop work.
    if (!event->spontaneous())
        ++m_hideGeneration;
    QTreeWidget::hideEvent(event);
}
