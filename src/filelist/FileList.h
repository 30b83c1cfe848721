#pragma once

#include "stamping/FileSource.h"

#include <QTreeWidget>

// The ordered list of input entries shown in the main window. Entries are plain texts
// (normally full paths), numbered 1 to Count() in insertion order; no validation, no
// duplicate check, no sorting.
class FileList : public QTreeWidget, public FileSource {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    void Add(const QString& text);
    int Count() const override;
    QString ItemText(int index) const override;
    bool ListContains(const QString& text) const;
};
