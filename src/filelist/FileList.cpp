#include "FileList.h"

#include "DropFiles.h"
#include "platform/WindowPointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

namespace {

// The pointer rows (screen pixels from the top edge) above and below which dragging an entry
// scrolls the list: above the first, the entry over the hovered one is brought into view;
// from the second on, the one below it.
constexpr qreal kScrollUpBelowRow = 305;
constexpr qreal kScrollDownFromRow = 365;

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
    m_dragPointerFile =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("drag.ico"));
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
        // selected entry.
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
    setCurrentItem(hover);
    m_draggedItem = QPersistentModelIndex(indexFromItem(hover));

    const int position = indexOfTopLevelItem(hover) + 1;
    const qreal screenRow = event->globalPosition().y();
    if (screenRow < kScrollUpBelowRow) {
        if (position >= 2)
            scrollToItem(topLevelItem(position - 2));
    } else if (screenRow >= kScrollDownFromRow) {
        if (position + 1 <= Count())
            scrollToItem(topLevelItem(position));
    }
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
    const QStringList paths = DroppedFilePaths(event->mimeData());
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
    while (self && !m_pendingDrops.isEmpty()) {
        const QStringList paths = m_pendingDrops.takeFirst();
        AddDroppedPaths(*this, paths);
    }
    if (self)
        m_addingDrops = false;
}
