#pragma once

#include <QString>

// Path rules the file list needs from the shared path utilities.
namespace filelist {

// Doubled separators become one; a leading run of separators becomes two on Windows (UNC
// paths stay intact) and one elsewhere.
QString CollapseBackslashes(const QString& path);

// True when the attributes of `path` can be read and include the directory bit.
bool FolderExistsByAttr(const QString& path);

// True when the last-modified time of `path` can be read.
bool FileExistsByDate(const QString& path);

} // namespace filelist
