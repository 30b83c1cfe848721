#pragma once

#include "core/files/FileSource.h"
#include "gui/filelist/FileList.h"

#include <QStringList>

// The entries of a run's file source in order, for comparing a whole list at once.
inline QStringList entries(const FileSource& source) {
    QStringList result;
    for (int i = 1; i <= source.Count(); ++i)
        result.append(source.ItemText(i));
    return result;
}

// The entries of the window's list, the way a run reads them. The rows the list shows must be
// the same texts: where they differ, the rows follow after a marker, so that a comparison
// fails and shows both.
inline QStringList entries(const FileList& list) {
    const QStringList read = entries(static_cast<const FileSource&>(list));
    QStringList shown;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        shown.append(list.topLevelItem(i)->text(0));
    if (shown == read)
        return read;
    return read + QStringList{QStringLiteral("<rows shown:>")} + shown;
}
