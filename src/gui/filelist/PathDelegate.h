#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;
class QTreeView;

// `path` shortened to fit `width` pixels in `metrics`' font, its file name kept whole: the
// folders lose characters from their end ("/home/ann/Docu…/report.pdf"), and only a file name
// too long by itself is shortened in its middle. A path that fits comes back unchanged. Both
// '/' and '\' separate folders.
QString elidedPath(const QString& path, const QFontMetrics& metrics, int width);

// Draws each row's text as elidedPath() of it, so a long path shows its start and its file
// name.
class PathDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The list's one column takes the list's whole width, whatever the window's size; a path
// longer than that is shortened by PathDelegate, and the row's tooltip (set with its text)
// gives it whole. Nothing scrolls sideways.
void showPathsInListWidth(QTreeView* list);
