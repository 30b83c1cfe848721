#include "FileList.h"

FileList::FileList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderLabels({QStringLiteral(" PDF File(s)")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileList::Add(const QString& text)
{
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, text);
}

int FileList::Count() const { return topLevelItemCount(); }

QString FileList::ItemText(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index - 1);
    return item ? item->text(0) : QString();
}

bool FileList::ListContains(const QString& text) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == text)
            return true;
    }
    return false;
}
