#pragma once

#include "gui/filelist/FileList.h"

#include <QStringList>

// The list's entries in order, for comparing a whole list at once.
inline QStringList entries(const FileList& list) {
    QStringList result;
    for (int i = 1; i <= list.Count(); ++i)
        result.append(list.ItemText(i));
    return result;
}
