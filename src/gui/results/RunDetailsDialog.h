#pragma once

#include "core/stamping/RunOutcome.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The summary's "Details…": every file of the run with what became of it (stamped, with the
// result's path; skipped, and why; failed, and why), and "Open Folder" for the selected row
// (the result's folder for a stamped file, the source's folder otherwise). It opens beside the
// window without blocking it, so a new run can start while it is shown.
class RunDetailsDialog : public QDialog, public RunDetailsView {
    Q_OBJECT
public:
    explicit RunDetailsDialog(QWidget* parent = nullptr);

    void showRunDetails(const QList<FileOutcome>& outcomes) override;

    QTreeWidget* list() const { return m_list; }
    QPushButton* openFolderButton() const { return m_openFolder; }

    // The folder "Open Folder" opens for `outcome`.
    static QString folderOf(const FileOutcome& outcome);
    // The word shown for an outcome: "Stamped", "Skipped", "Failed".
    static QString outcomeWord(FileOutcome::Kind kind);

private:
    void openSelectedFolder();

    QTreeWidget* m_list = nullptr;
    QPushButton* m_openFolder = nullptr;
    QList<FileOutcome> m_outcomes;
};
