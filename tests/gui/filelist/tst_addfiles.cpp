/*
 * Tests adding PDF files through the open-files dialog. With scripted dialogs, addPdfFiles is
 * checked for the title and filter it shows and the order in which chosen paths are appended. It
 * is also checked for refusing with a message when the dialog's result text would pass 30000
 * characters. One test drives the program's real Qt dialog by polling for the modal window and
 * filling in its name field. selectionOfLength builds selections whose result text has an exact
 * length.
 */
#include "FileListEntries.h"
#include "ScriptedDialogs.h"
#include "gui/filelist/AddFiles.h"
#include "gui/filelist/FileList.h"
#include "gui/qt/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// `count` names in one folder whose dialog result text is exactly `length` characters long.
QStringList selectionOfLength(const QString& folder, int count, qsizetype length) {
    // Example: folder "/data/in" (8 characters), length 30000, count 300. (30000-8)/300 is 99, so
    // perName is 98 and extra is 29992-300*99 = 292. The first 292 names get one more character.
    // Total: 8 + 300*99 + 292 = 30000.
    const qsizetype perName = (length - folder.size()) / count - 1; // one NUL before each
    qsizetype extra = (length - folder.size()) - count * (perName + 1);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // The four-digit zero-padded index keeps the names distinct. Then x padding brings each
        // name to perName characters, or one more while extra lasts, counting ".pdf".
        QString name = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        name += QString(perName - name.size() - 4 + (extra > 0 ? 1 : 0), QLatin1Char('x'));
        if (extra > 0)
            --extra;
        paths.append(folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    }
    return paths;
}

} // namespace

class TestAddFiles : public QObject {
    Q_OBJECT
private slots:
    void dialogIsShownWithTitleAndFilter() {
        ScriptedDialogs dialogs;
        FileList list;
        addPdfFiles(list);
        const auto shown = dialogs.shownOfKind("openFiles");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title,
                 QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
        QCOMPARE(shown[0].extra, QStringLiteral("PDF Files (*.pdf)"));
        QCOMPARE(shown[0].text, QString()); // the dialog's own default folder
        // Cancelled: nothing added, nothing shown.
        QCOMPARE(list.Count(), 0);
        // Only the dialog was shown; a cancel raises no message.
        QCOMPARE(dialogs.shown().size(), 1);
    }

    void chosenFilesAreAdded_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("added");
        // The path is added exactly as chosen, with its double slash, and without checking for a
        // .pdf ending.
        QTest::newRow("one file, unchanged")
            << QStringList{"/in//odd/a.txt"} << QStringList{"/in//odd/a.txt"};
        QTest::newRow("three files in the dialog's order")
            << QStringList{"/in/c.pdf", "/in/a.pdf", "/in/b.pdf"}
            << QStringList{"/in/c.pdf", "/in/a.pdf", "/in/b.pdf"};
        QTest::newRow("drive root, one file") << QStringList{"/a.pdf"} << QStringList{"/a.pdf"};
        QTest::newRow("drive root, two files collapsed")
            << QStringList{"/a.pdf", "/b.pdf"} << QStringList{"/a.pdf", "/b.pdf"};
        QTest::newRow("names in any script")
            << QStringList{"/Ελληνικά/α.pdf", "/Ελληνικά/中文.pdf"}
            << QStringList{"/Ελληνικά/α.pdf", "/Ελληνικά/中文.pdf"};
    }
    void chosenFilesAreAdded() {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, added);
        ScriptedDialogs dialogs;
        FileList list;
        // "/in/a.pdf" is already listed, yet the rows that choose it again expect it appended a
        // second time.
        list.Add(QStringLiteral("/earlier/one.pdf"));
        list.Add(QStringLiteral("/in/a.pdf"));
        dialogs.nextOpenFileNames(chosen);
        addPdfFiles(list);
        QCOMPARE(entries(list), QStringList({"/earlier/one.pdf", "/in/a.pdf"}) + added);
        QVERIFY(dialogs.messageTexts().isEmpty());
    }

    // The program's own open-file dialog, driven as a user would: "*.pdf" shows PDF files
    // whatever the letter case of their names, the filter reads exactly as given, several
    // files can be chosen, and the chosen files come back as full paths.
    void qtDialogShowsPdfFilesInAnyLetterCase() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"a.pdf", "X.PDF", "c.Pdf", "notes.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString title =
            QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files");
        const QString filter = QStringLiteral("PDF Files (*.pdf)");

        QStringList shownNames;
        QStringList nameFilters;
        QString shownTitle;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        bool ownDialog = false;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(20);
        // openFileNames blocks in the dialog's own event loop. Every 20 ms this lambda looks for
        // the modal file dialog, and does nothing until one is active.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const auto* model = dialog->findChild<QFileSystemModel*>();
            const QModelIndex folder = model ? model->index(dir.path()) : QModelIndex();
            // The folder is read in the background; wait until the three PDFs show.
            if (model && model->rowCount(folder) < 3 && !waited.hasExpired(5000))
                return;
            poll.stop();
            for (int row = 0; model && row < model->rowCount(folder); ++row)
                shownNames.append(model->fileName(model->index(row, 0, folder)));
            nameFilters = dialog->nameFilters();
            shownTitle = dialog->windowTitle();
            mode = dialog->fileMode();
            ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
            auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // With no name field, rejecting closes the dialog, so the test fails on the
            // comparisons instead of waiting forever.
            if (!nameEdit) {
                dialog->reject();
                return;
            }
            // Quoted names separated by a space are how the dialog's name field takes several
            // files at once.
            nameEdit->setText(QStringLiteral("\"X.PDF\" \"a.pdf\""));
            static_cast<QDialog*>(dialog)->accept(); // as the Open button does
        });
        poll.start();
        QStringList chosen = gui::qtDialogs().openFileNames(title, dir.path(), filter);
        poll.stop();

        // Sorted, since the order of the model's rows is not fixed.
        shownNames.sort();
        QCOMPARE(shownNames, QStringList({"X.PDF", "a.pdf", "c.Pdf"}));
        QCOMPARE(nameFilters, QStringList{filter});
        QCOMPARE(shownTitle, title);
        // ExistingFiles allows several files, each of which must exist.
        QCOMPARE(mode, QFileDialog::ExistingFiles);
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
        // The desktop's own dialog here (GTK's) would compare "*.pdf" letter for letter.
        QVERIFY(ownDialog);
#else
        Q_UNUSED(ownDialog);
#endif
        chosen.sort();
        QCOMPARE(chosen, QStringList({dir.filePath("X.PDF"), dir.filePath("a.pdf")}));
    }

    // The dialog's result is the folder and the names joined by NUL characters; beyond 30000
    // characters nothing is added and the user is pointed to "Add All".
    void tooManyFiles_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("refused");
        QTest::newRow("exactly 30000") << selectionOfLength("/data/in", 300, 30000) << false;
        QTest::newRow("30001") << selectionOfLength("/data/in", 300, 30001) << true;
        // One path of 30001 characters is refused as well, even though it is a single file.
        QTest::newRow("one very long path") << QStringList{"/" + QString(30000, 'p')} << true;
    }
    void tooManyFiles() {
        QFETCH(QStringList, chosen);
        QFETCH(bool, refused);
        // The length check runs only for multi-file rows, where the result is the folder followed
        // by NUL-separated names.
        if (chosen.size() > 1)
            QCOMPARE(selectionResultLength(chosen), refused ? 30001 : 30000);
        ScriptedDialogs dialogs;
        FileList list;
        list.Add(QStringLiteral("/earlier/one.pdf"));
        dialogs.nextOpenFileNames(chosen);
        addPdfFiles(list);
        if (!refused) {
            // Accepted: every chosen file is appended after the one earlier entry, and no message
            // is shown.
            QCOMPARE(list.Count(), 1 + chosen.size());
            QVERIFY(dialogs.messageTexts().isEmpty());
            return;
        }
        QCOMPARE(entries(list), QStringList{"/earlier/one.pdf"});
        const auto messages = dialogs.shownOfKind("message");
        QCOMPARE(messages.size(), 1);
        // The \r characters are the line breaks inside the message text.
        QCOMPARE(messages[0].text, QStringLiteral("You've selected too many files to add.\r\r"
                                                  "Please try adding via the \"Add All\" button."));
        QCOMPARE(messages[0].title, QString()); // the application title
        QCOMPARE(messages[0].icon, ui::MessageIcon::None);
        QCOMPARE(messages[0].buttons, ui::MessageButtons::Ok);
    }
};

QTEST_MAIN(TestAddFiles)
#include "tst_addfiles.moc"
