#include "gui/filelist/FileList.h"

#include "core/ui/ApplicationInfo.h"
#include "core/ui/WindowPointer.h"
#include "gui/filelist/DropFiles.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>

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
    if (action == Qt::IgnoreAction || DroppedFilePaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

} // namespace

FileList::FileList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(1);
    setHeaderLabels({QStringLiteral(" PDF File(s)")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One column that the user can widen past the right border; the list then scrolls
    // sideways to show long paths.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    setColumnWidth(0, kColumnWidthPixels);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QString tip = QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                       "Move | line to right and out of window to reveal full "
                                       "names.");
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
    m_dragPointerFile = QDir(platform::programDataFolder()).filePath(QStringLiteral("drag.ico"));
}

void FileList::Add(const QString& text) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, text);
}

int FileList::Count() const {
    return topLevelItemCount();
}

QString FileList::ItemText(int index) const {
    const QTreeWidgetItem* item = topLevelItem(index - 1);
    return item ? item->text(0) : QString();
}

bool FileList::ListContains(const QString& text) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == text)
            return true;
    }
    return false;
}

bool FileList::workInProgress() const {
    return m_windowPointer && m_windowPointer->pointer() == platform::PointerState::Hourglass;
}

bool FileList::RemoveSelected() {
    if (workInProgress() || Count() == 0)
        return false;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return false;
    delete takeTopLevelItem(indexOfTopLevelItem(selected.first()));
    return true;
}

bool FileList::ClearList() {
    if (workInProgress())
        return false;
    clear();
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
    RemoveSelected();
    event->accept();
}

void FileList::mouseMoveEvent(QMouseEvent* event) {
    if (m_windowPointer && m_windowPointer->pointer() != platform::PointerState::Hourglass)
        m_windowPointer->setPointer(platform::PointerState::Default);
    if (!m_mouseIsDown) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();

    QTreeWidgetItem* hover = itemAt(event->position().toPoint()); // HoverItem
    QTreeWidgetItem* dragged = m_draggedItem.isValid() ? itemFromIndex(m_draggedItem) : nullptr;
    if (!hover || !dragged)
        return;
    const QString draggedText = dragged->text(0);
    if (draggedText == hover->text(0))
        return;
    dragged->setText(0, hover->text(0));
    hover->setText(0, draggedText);
    {
        // Selecting the entry must not scroll it into view on its own: scrolling is the
        // auto-scroll's alone, one row at a time.
        const bool scrollToCurrent = hasAutoScroll();
        setAutoScroll(false);
        setCurrentItem(hover);
        setAutoScroll(scrollToCurrent);
    }
    m_draggedItem = QPersistentModelIndex(indexFromItem(hover));

    autoScroll(indexOfTopLevelItem(hover) + 1, event->globalPosition().y());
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
    if (event->key() == Qt::Key_Delete) {
        RemoveSelected();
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
    const QList<DroppedPath> paths = DroppedFilePaths(event->mimeData());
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
        AddDroppedPaths(*this, paths);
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
