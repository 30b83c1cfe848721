/*
 * Shows what a run made of each file: one row per outcome, with the source path, a word for the
 * outcome, and either the result path or the reason, followed by any warnings and the Bates range.
 * showRunDetails() keeps a copy of the outcomes in m_outcomes beside the rows.
 * openSelectedFolder() maps the current row back to that copy by its index, so the rows and
 * m_outcomes must stay in the same order. Open Folder is enabled only while a row is selected.
 * That button, or activating a row, opens the folder through the program's dialogs.
 */
#include "gui/results/RunDetailsDialog.h"

#include "core/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

RunDetailsDialog::RunDetailsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RunDetailsDialog"));
    setWindowTitle(QCoreApplication::translate("RunDetailsDialog", "Details of the Run"));
    resize(760, 360);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("OutcomeList"));
    m_list->setAccessibleName(
        QCoreApplication::translate("RunDetailsDialog", "What became of each file"));
    // No tree decoration: every row is a top-level item, so the list reads as a flat table.
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QCoreApplication::translate("RunDetailsDialog", "File"),
                             QCoreApplication::translate("RunDetailsDialog", "Outcome"),
                             QCoreApplication::translate("RunDetailsDialog", "Result or reason")});
    // The first two columns start at fixed widths and the user can resize them; the last column
    // stretches over what the 760-wide dialog leaves.
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 240);
    m_list->setColumnWidth(1, 80);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_openFolder =
        buttons->addButton(QCoreApplication::translate("RunDetailsDialog", "&Open Folder"),
                           QDialogButtonBox::ActionRole);
    m_openFolder->setObjectName(QStringLiteral("OpenFolderButton"));
    m_openFolder->setAccessibleName(
        QCoreApplication::translate("RunDetailsDialog", "Open the selected file's folder"));
    // The button starts disabled; the lambda below keeps its state in step with the selection.
    m_openFolder->setEnabled(false);
    buttons->button(QDialogButtonBox::Close)
        ->setAccessibleName(QCoreApplication::translate("RunDetailsDialog", "Close"));
    // Close has the rejecting role, so its click arrives through rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_openFolder, &QPushButton::clicked, this, &RunDetailsDialog::openSelectedFolder);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_openFolder->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QTreeWidget::itemActivated, this, &RunDetailsDialog::openSelectedFolder);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

// Each kind maps to its own translated word; Failed, and any value outside the listed kinds, falls
// through to "Failed".
QString RunDetailsDialog::outcomeWord(FileOutcome::Kind kind) {
    switch (kind) {
    case FileOutcome::Kind::Stamped:
        return QCoreApplication::translate("RunDetailsDialog", "Stamped");
    case FileOutcome::Kind::StampedWithWarnings:
        return QCoreApplication::translate("RunDetailsDialog", "Stamped, with warnings");
    case FileOutcome::Kind::Skipped:
        return QCoreApplication::translate("RunDetailsDialog", "Skipped");
    case FileOutcome::Kind::NotReached:
        return QCoreApplication::translate("RunDetailsDialog", "Not reached");
    case FileOutcome::Kind::PasswordNeeded:
        return QCoreApplication::translate("RunDetailsDialog", "Needs a password");
    case FileOutcome::Kind::Failed:
        break;
    }
    return QCoreApplication::translate("RunDetailsDialog", "Failed");
}

// For a stamped file with a known result, this is the result's folder; otherwise it is the
// source's folder, so a skipped file opens where its source lies. The path comes back with native
// separators.
QString RunDetailsDialog::folderOf(const FileOutcome& outcome) {
    const QString path = outcome.stamped() && !outcome.resultPath.isEmpty() ? outcome.resultPath
                                                                            : outcome.sourcePath;
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

void RunDetailsDialog::showRunDetails(const QList<FileOutcome>& outcomes) {
    m_outcomes = outcomes;
    m_list->clear();
    for (const FileOutcome& outcome : outcomes) {
        // For example, a stamped file with one warning "X" and the range "1-3" shows "path;
        // warning: X (Bates 1-3)".
        QString detail =
            outcome.stamped() ? QDir::toNativeSeparators(outcome.resultPath) : outcome.reason;
        for (const ToolWarning& warning : outcome.warnings)
            detail += QCoreApplication::translate("RunDetailsDialog", "; warning: ") + warning.text;
        if (!outcome.batesRange.isEmpty())
            detail += QCoreApplication::translate("RunDetailsDialog", " (Bates %1)")
                          .arg(outcome.batesRange);
        auto* item = new QTreeWidgetItem(m_list, {QDir::toNativeSeparators(outcome.sourcePath),
                                                  outcomeWord(outcome.kind), detail});
        // Each cell's tooltip repeats its text, so text cut off by the column width can still be
        // read.
        for (int column = 0; column < 3; ++column)
            item->setToolTip(column, item->text(column));
    }
    // Making the first row current lets Open Folder act on it without a click first.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // The dialog is shown non-modal, so a later call refills the open window and brings it to the
    // front.
    show();
    raise();
    activateWindow();
}

void RunDetailsDialog::openSelectedFolder() {
    // The row number equals the outcome's index because the rows were added in order. With no
    // current item the row is -1, and the guard returns.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= m_outcomes.size())
        return;
    ui::dialogs().openFolderWindow(folderOf(m_outcomes[row]));
}
