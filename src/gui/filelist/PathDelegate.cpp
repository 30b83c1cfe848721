/*
 * Shortens long paths in a list's rows. elidedPath cuts a path to a pixel width, PathDelegate
 * applies it to each row's text as the row is prepared for drawing, and showPathsInListWidth sets
 * a tree view up so that its one column fills the width and uses that delegate.
 */
#include "gui/filelist/PathDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

QString elidedPath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    // The name starts after the last separator of either kind; with none, both searches give -1
    // and cut is 0. Example: "/data/in/report.pdf" splits at 9 into "/data/in/" and "report.pdf".
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString folders = path.left(cut);
    const QString name = path.mid(cut);
    const int roomForFolders = width - metrics.horizontalAdvance(name);
    const QString ellipsis(QChar(0x2026));
    // With no folders, or too little room left beside the name for even the ellipsis, the name
    // alone is shortened to the whole width.
    if (folders.isEmpty() || roomForFolders < metrics.horizontalAdvance(ellipsis))
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    return metrics.elidedText(folders, Qt::ElideRight, roomForFolders) + name;
}

void PathDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Measuring a row (no rectangle yet) takes the whole text.
    if (!option->features.testFlag(QStyleOptionViewItem::HasDisplay) || option->rect.width() <= 0)
        return;
    // The style keeps a margin on each side of an item's text.
    const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
    const int margin =
        style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
    // The width given is the text's room inside the row: one focus-frame margin plus a pixel off
    // each side.
    option->text = elidedPath(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
}

void showPathsInListWidth(QTreeView* list) {
    list->header()->setStretchLastSection(true);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Whatever still does not fit (a text without separators) loses its middle.
    list->setTextElideMode(Qt::ElideMiddle);
    // A second call keeps the delegate already set instead of adding another; a new one is owned
    // by the list.
    if (!qobject_cast<PathDelegate*>(list->itemDelegate()))
        list->setItemDelegate(new PathDelegate(list));
}
