#include "FileListEntries.h"
#include "FolderFixture.h"
#include "PermissionChecks.h"
#include "ScriptedDialogs.h"
#include "TestPointer.h"
#include "gui/filelist/DropFiles.h"
#include "gui/filelist/FileList.h"
#include "gui/filelist/PathDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QUrl>

#include <cerrno>

using ui::PointerState;

namespace {

// The centre of entry `position` (1-based) in viewport coordinates.
QPoint entryCentre(FileList& list, int position) {
    return list.visualItemRect(list.topLevelItem(position - 1)).center();
}

// A pointer move with a button held, at a chosen row of the screen.
void moveWithButton(FileList& list, QPoint at, qreal screenRow) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at.x(), screenRow), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
}

template <typename Event> bool deliver(FileList& list, Event& event) {
    QApplication::sendEvent(list.viewport(), &event);
    return event.isAccepted();
}

// A drag that enters the list and is dropped, as the system delivers it: the drop goes to
// the widget that accepted the enter. Returns whether the drop was accepted.
bool dragAndDrop(FileList& list, const QMimeData* data,
                 Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    QDragEnterEvent enter(QPoint(10, 10), actions, data, Qt::LeftButton, Qt::NoModifier);
    if (!deliver(list, enter))
        return false;
    QDropEvent drop(QPointF(10, 10), actions, data, Qt::LeftButton, Qt::NoModifier);
    return deliver(list, drop);
}

QMimeData* fileData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

} // namespace

class TestFileList : public QObject {
    Q_OBJECT
private slots:
    void presentation() {
        FileList list;
        QCOMPARE(list.objectName(), QStringLiteral("ListView1"));
        QCOMPARE(list.columnCount(), 1);
        QCOMPARE(list.headerItem()->text(0), QStringLiteral(" PDF File(s)"));
        QCOMPARE(
            list.toolTip(),
            QStringLiteral("Drag and drop files here. Delete removes the selected item, Ctrl+Z "
                           "brings it back, Ctrl+Up and Ctrl+Down move it, a double-click "
                           "previews it. Rest the pointer on an entry to read its full path."));
        QCOMPARE(list.font().family(), QStringLiteral("Arial"));
        QCOMPARE(list.font().pointSize(), 9);
        QVERIFY(list.font().bold());
        QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!list.dragEnabled());
        QVERIFY(list.viewport()->acceptDrops());
    }

    // The one column spans the list at any width, also after the list grows or shrinks; a
    // path longer than that is shortened in its middle, so its file name stays in view, and
    // the row's tooltip holds it whole. Nothing scrolls sideways.
    void pathsFitTheListWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("resizedWidth");
        QTest::newRow("narrow list grows") << 200 << 900;
        QTest::newRow("window's list") << 520 << 520;
        QTest::newRow("wide list shrinks") << 1400 << 300;
    }
    void pathsFitTheListWidth() {
        QFETCH(int, width);
        QFETCH(int, resizedWidth);
        const QString fileName = QStringLiteral("Quarterly report 2021.pdf");
        const QString longPath = QStringLiteral("/a/very/long/path/") +
                                 QString(200, QLatin1Char('x')) + QLatin1Char('/') + fileName;
        const QString shortPath = QStringLiteral("/in/") + fileName;
        FileList list;
        list.resize(width, 229);
        list.Add(longPath);
        list.Add(shortPath);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_COMPARE(list.columnWidth(0), list.viewport()->width());
        list.resize(resizedWidth, 229);
        QTRY_COMPARE(list.columnWidth(0), list.viewport()->width());
        QCOMPARE(list.horizontalScrollBar()->maximum(), 0);

        QVERIFY(qobject_cast<PathDelegate*>(list.itemDelegate()));
        QCOMPARE(list.topLevelItem(0)->toolTip(0), longPath);
        QCOMPARE(list.topLevelItem(1)->toolTip(0), shortPath);
        // What the row shows of the long path: its start and its whole file name.
        const QString shown = elidedPath(longPath, list.fontMetrics(),
                                         list.visualItemRect(list.topLevelItem(0)).width());
        QVERIFY2(shown.startsWith(QStringLiteral("/a/")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QChar(0x2026) + fileName), qPrintable(shown));

        // Tooltips travel with their entries when entries are reordered.
        QVERIFY(list.entryModel().Swap(1, 2));
        QCOMPARE(list.topLevelItem(0)->toolTip(0), shortPath);
        QCOMPARE(list.topLevelItem(1)->toolTip(0), longPath);
    }

    // A path too wide for its row keeps its start and its file name; the folders between give
    // way. Only a file name too wide by itself loses its own middle.
    void elidedPathKeepsTheFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("widthInChars"); // the room, in widths of "x"
        QTest::addColumn<QString>("start");    // what the shown text starts with
        QTest::addColumn<QString>("end");      // ... and ends with
        const QString ellipsis(QChar(0x2026));
        const QString deep = "/home/ann/" + QString(60, 'd') + "/report 2021.pdf";
        QTest::newRow("fits") << "/in/a.pdf" << 40 << "/in/a.pdf"
                              << "/in/a.pdf";
        QTest::newRow("deep folder") << deep << 40 << "/home/" << ellipsis + "report 2021.pdf";
        QTest::newRow("windows path") << "C:\\Users\\Ann\\" + QString(60, 'd') + "\\scan 7.pdf"
                                      << 30 << "C:\\" << ellipsis + "scan 7.pdf";
        QTest::newRow("file name alone too wide")
            << "/in/" + QString(40, 'a') + QString(40, 'b') + ".pdf" << 20 << "aaa"
            << "b.pdf";
        QTest::newRow("no folder") << QString(40, 'a') + QString(40, 'b') + ".pdf" << 20 << "aaa"
                                   << "b.pdf";
    }
    void elidedPathKeepsTheFileName() {
        QFETCH(QString, path);
        QFETCH(int, widthInChars);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 9));
        const int width = widthInChars * metrics.horizontalAdvance(QLatin1Char('x'));
        const QString shown = elidedPath(path, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        QVERIFY2(shown.startsWith(start), qPrintable(shown));
        QVERIFY2(shown.endsWith(end), qPrintable(shown));
        QCOMPARE(shown == path, metrics.horizontalAdvance(path) <= width);
    }

    void listContainsIsExactAndCaseSensitive() {
        FileList list;
        QVERIFY(!list.listContains(QString()));
        list.Add(QStringLiteral("/in/A.pdf"));
        list.Add(QStringLiteral("/in/b.pdf"));
        QVERIFY(list.listContains(QStringLiteral("/in/A.pdf")));
        QVERIFY(!list.listContains(QStringLiteral("/in/a.pdf")));
        QVERIFY(!list.listContains(QStringLiteral("/in/A.pdf ")));
        QCOMPARE(list.ItemText(2), QStringLiteral("/in/b.pdf"));
        QCOMPARE(list.ItemText(3), QString());
    }

    // Delete removes the selected entry, unless work in progress shows the hourglass or nothing
    // is selected; a double-click (on an entry or below the entries) removes nothing.
    void removal_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("hourglass");
        QTest::addColumn<int>("selected"); // 0: none
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"one", "two", "three"};
        QTest::newRow("double-click") << "dclick" << false << 2 << all;
        QTest::newRow("double-click below entries") << "dclick-empty" << false << 3 << all;
        QTest::newRow("Delete key") << "delete" << false << 1 << QStringList{"two", "three"};
        QTest::newRow("other key") << "other" << false << 1 << all;
        QTest::newRow("double-click under hourglass") << "dclick" << true << 2 << all;
        QTest::newRow("Delete under hourglass") << "delete" << true << 2 << all;
        QTest::newRow("Delete with nothing selected") << "delete" << false << 0 << all;
        QTest::newRow("double-click below, nothing selected")
            << "dclick-empty" << false << 0 << all;
    }
    void removal() {
        QFETCH(QString, how);
        QFETCH(bool, hourglass);
        QFETCH(int, selected);
        QFETCH(QStringList, expected);
        FileList list;
        TestPointer pointer;
        list.setWindowPointer(&pointer);
        list.resize(520, 229);
        for (const char* text : {"one", "two", "three"})
            list.Add(QString::fromLatin1(text));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        if (selected > 0)
            list.setCurrentItem(list.topLevelItem(selected - 1));
        if (hourglass)
            pointer.setPointer(PointerState::Hourglass);
        list.setFocus();

        if (how == QLatin1String("dclick"))
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, entryCentre(list, selected));
        else if (how == QLatin1String("dclick-empty"))
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 200));
        else if (how == QLatin1String("delete"))
            QTest::keyClick(&list, Qt::Key_Delete);
        else
            QTest::keyClick(&list, Qt::Key_Backspace);
        QCOMPARE(entries(list), expected);
    }

    // A double-click on an entry selects it and asks for its preview; below the entries it
    // asks for nothing.
    void doubleClickAsksForThePreviewOfThatEntry() {
        FileList list;
        list.resize(520, 229);
        for (const char* text : {"one", "two", "three"})
            list.Add(QString::fromLatin1(text));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setCurrentItem(list.topLevelItem(0));
        QSignalSpy asked(&list, &FileList::entryDoubleClicked);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 3));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(list.indexOfTopLevelItem(list.currentItem()), 2);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 200));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(list.Count(), 3);
    }

    // The keyboard reorders, removes and takes back: each step from the same start, with the
    // entries and the selected place it leaves.
    void keyboardEditing_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("keys"); // u: Ctrl+Up, d: Ctrl+Down, x: Delete, z: Ctrl+Z,
                                           // c: clear the list
        QTest::addColumn<bool>("hourglass");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("up") << 3 << "u" << false << QStringList{"a", "c", "b", "d"} << 2;
        QTest::newRow("up twice") << 3 << "uu" << false << QStringList{"c", "a", "b", "d"} << 1;
        QTest::newRow("up at the top") << 1 << "u" << false << QStringList{"a", "b", "c", "d"} << 1;
        QTest::newRow("down") << 2 << "d" << false << QStringList{"a", "c", "b", "d"} << 3;
        QTest::newRow("down at the bottom")
            << 4 << "dd" << false << QStringList{"a", "b", "c", "d"} << 4;
        QTest::newRow("under hourglass")
            << 2 << "dxz" << true << QStringList{"a", "b", "c", "d"} << 2;
        QTest::newRow("delete then undo")
            << 2 << "xz" << false << QStringList{"a", "b", "c", "d"} << 2;
        QTest::newRow("two deletes, one undo")
            << 2 << "xxz" << false << QStringList{"a", "c", "d"} << 2;
        QTest::newRow("two deletes, two undos")
            << 1 << "xxzz" << false << QStringList{"a", "b", "c", "d"} << 1;
        QTest::newRow("delete the last then undo")
            << 4 << "xz" << false << QStringList{"a", "b", "c", "d"} << 4;
        QTest::newRow("clear then undo")
            << 3 << "cz" << false << QStringList{"a", "b", "c", "d"} << 1;
        QTest::newRow("nothing to undo")
            << 2 << "z" << false << QStringList{"a", "b", "c", "d"} << 2;
        QTest::newRow("moved after delete, undo puts back at its place")
            << 1 << "xdz" << false << QStringList{"a", "c", "b", "d"} << 1;
    }
    void keyboardEditing() {
        QFETCH(int, selected);
        QFETCH(QString, keys);
        QFETCH(bool, hourglass);
        QFETCH(QStringList, expected);
        QFETCH(int, selectedAfter);
        FileList list;
        TestPointer pointer;
        list.setWindowPointer(&pointer);
        for (const char* text : {"a", "b", "c", "d"})
            list.Add(QString::fromLatin1(text), QStringLiteral("/base/") + QLatin1String(text));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setCurrentItem(list.topLevelItem(selected - 1));
        if (hourglass)
            pointer.setPointer(PointerState::Hourglass);
        for (const QChar key : keys) {
            if (key == QLatin1Char('u'))
                QTest::keyClick(&list, Qt::Key_Up, Qt::ControlModifier);
            else if (key == QLatin1Char('d'))
                QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier);
            else if (key == QLatin1Char('x'))
                QTest::keyClick(&list, Qt::Key_Delete);
            else if (key == QLatin1Char('z'))
                QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
            else
                list.clearFileList();
        }
        QCOMPARE(entries(list), expected);
        QVERIFY(list.currentItem());
        QCOMPARE(list.indexOfTopLevelItem(list.currentItem()) + 1, selectedAfter);
        // Each entry keeps the folder it was found in, wherever it moved or came back.
        for (int position = 1; position <= list.Count(); ++position)
            QCOMPARE(list.entryModel().BaseFolder(position),
                     QStringLiteral("/base/") + list.ItemText(position));
    }

    // The entries live in the list's model: changes made there show in the rows at once, and
    // what the user does to the rows changes the model.
    void rowsFollowTheModel() {
        FileList list;
        FileListModel& model = list.entryModel();
        list.Add(QStringLiteral("a"));
        model.Add(QStringLiteral("b"));
        model.Add(QStringLiteral("c"));
        list.Add(QStringLiteral("d"));
        QCOMPARE(entries(list), QStringList({"a", "b", "c", "d"}));
        QVERIFY(model.Swap(1, 4));
        QCOMPARE(entries(list), QStringList({"d", "b", "c", "a"}));
        QVERIFY(model.Remove(2));
        QCOMPARE(entries(list), QStringList({"d", "c", "a"}));
        list.setCurrentItem(list.topLevelItem(1));
        QVERIFY(list.RemoveSelected());
        QCOMPARE(model.Entries(), QStringList({"d", "a"}));
        QCOMPARE(entries(list), model.Entries());
        QVERIFY(list.clearFileList());
        QCOMPARE(model.Count(), 0);
        QCOMPARE(list.topLevelItemCount(), 0);
        model.Add(QStringLiteral("e"));
        QCOMPARE(entries(list), QStringList{"e"});
        model.Clear();
        QCOMPARE(list.topLevelItemCount(), 0);
    }

    void removalOnEmptyListDoesNothing() {
        FileList list;
        QVERIFY(!list.RemoveSelected());
        QTest::keyClick(&list, Qt::Key_Delete);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(list.Count(), 0);
    }

    void clearListIsRefusedUnderHourglass() {
        FileList list;
        TestPointer pointer;
        list.setWindowPointer(&pointer);
        list.Add(QStringLiteral("one"));
        list.Add(QStringLiteral("two"));
        pointer.setPointer(PointerState::Hourglass);
        QVERIFY(!list.clearFileList());
        QCOMPARE(list.Count(), 2);
        pointer.setPointer(PointerState::Custom);
        QVERIFY(list.clearFileList());
        QCOMPARE(list.Count(), 0);
    }

    // Dragging an entry swaps texts with the entry under the pointer at every move: one move
    // from entry 1 onto entry 4 swaps those two only, and the text travels on.
    void dragSwapsTexts() {
        FileList list;
        TestPointer pointer;
        pointer.setPointer(PointerState::Custom);
        list.setWindowPointer(&pointer);
        list.resize(520, 229);
        for (const char* text : {"1", "2", "3", "4", "5", "6"})
            list.Add(QString::fromLatin1(text));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 1));
        QVERIFY(list.mouseIsDown());
        QCOMPARE(list.viewport()->cursor().shape(), Qt::BitmapCursor); // drag.ico
        QTest::mouseMove(list.viewport(), entryCentre(list, 4));
        QCOMPARE(entries(list), QStringList({"4", "2", "3", "1", "5", "6"}));
        QCOMPARE(list.currentItem(), list.topLevelItem(3));
        QVERIFY(list.topLevelItem(3)->isSelected());
        // A move over the list sets the window's hover pointer back to the default.
        QCOMPARE(pointer.pointer(), PointerState::Default);

        QTest::mouseMove(list.viewport(), entryCentre(list, 5));
        QCOMPARE(entries(list), QStringList({"4", "2", "3", "5", "1", "6"}));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 5));
        QVERIFY(!list.mouseIsDown());
        QCOMPARE(list.viewport()->cursor().shape(), Qt::ArrowCursor);

        // Without a button held, moving changes nothing but the window's pointer.
        pointer.setPointer(PointerState::Custom);
        QTest::mouseMove(list.viewport(), entryCentre(list, 1));
        QCOMPARE(entries(list), QStringList({"4", "2", "3", "5", "1", "6"}));
        QCOMPARE(pointer.pointer(), PointerState::Default);
        // The hourglass stays while work is in progress.
        pointer.setPointer(PointerState::Hourglass);
        QTest::mouseMove(list.viewport(), entryCentre(list, 2));
        QCOMPARE(pointer.pointer(), PointerState::Hourglass);
    }

    void equalTextsNeverSwap() {
        FileList list;
        list.resize(520, 229);
        for (const char* text : {"same", "other", "same"})
            list.Add(QString::fromLatin1(text));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 1));
        QTest::mouseMove(list.viewport(), entryCentre(list, 3));
        QCOMPARE(entries(list), QStringList({"same", "other", "same"}));
        // The dragged entry is still the first: the next move swaps it with the second.
        QTest::mouseMove(list.viewport(), entryCentre(list, 2));
        QCOMPARE(entries(list), QStringList({"other", "same", "same"}));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 2));
    }

    // The dragged entry was removed meanwhile: moving on swaps nothing.
    void dragOfRemovedEntryDoesNothing() {
        FileList list;
        list.resize(520, 229);
        for (const char* text : {"1", "2", "3"})
            list.Add(QString::fromLatin1(text));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 2));
        QVERIFY(list.RemoveSelected());
        QTest::mouseMove(list.viewport(), entryCentre(list, 1));
        QTest::mouseMove(list.viewport(), entryCentre(list, 2));
        QCOMPARE(entries(list), QStringList({"1", "3"}));
    }

    // Without the picture beside the program, the drag pointer stays the arrow.
    void missingDragPictureKeepsArrow() {
        FileList list;
        list.setDragPointerFile(QStringLiteral("/nonexistent/drag.ico"));
        list.resize(520, 229);
        list.Add(QStringLiteral("1"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 1));
        QCOMPARE(list.viewport()->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 1));
    }

    // After a swap the list scrolls by exactly one row when the pointer is on the first
    // visible row (to show the entry above) or on the last, even a partly shown one (to show
    // the entry below), wherever the list stands on the screen.
    void autoScrollRows_data() {
        QTest::addColumn<int>("screenTop");    // where the list's window stands
        QTest::addColumn<bool>("partialRow");  // the bottom row is only partly shown
        QTest::addColumn<QString>("where");    // the hovered entry: "top", "bottom", "middle",
                                               // "first", "last"
        QTest::addColumn<int>("rowsScrolled"); // -1 up, 0 none, +1 down
        for (const int screenTop : {0, 300}) {
            for (const bool partial : {false, true}) {
                const QByteArray at =
                    QByteArray::number(screenTop) + (partial ? " partial row" : " whole rows");
                QTest::newRow("top row, " + at) << screenTop << partial << "top" << -1;
                QTest::newRow("bottom row, " + at) << screenTop << partial << "bottom" << 1;
                QTest::newRow("middle row, " + at) << screenTop << partial << "middle" << 0;
                QTest::newRow("first entry, " + at) << screenTop << partial << "first" << 0;
                QTest::newRow("last entry, " + at) << screenTop << partial << "last" << 0;
            }
        }
    }
    void autoScrollRows() {
        QFETCH(int, screenTop);
        QFETCH(bool, partialRow);
        QFETCH(QString, where);
        QFETCH(int, rowsScrolled);
        FileList list;
        for (int i = 1; i <= 40; ++i)
            list.Add(QStringLiteral("entry %1").arg(i));
        list.resize(300, 150);
        list.move(100, screenTop);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Whole rows fill the viewport exactly, or the last one shows half.
        const int rowHeight = list.visualItemRect(list.topLevelItem(0)).height();
        const int rows = list.viewport()->height() / rowHeight;
        list.resize(300, list.height() - list.viewport()->height() + rows * rowHeight +
                             (partialRow ? rowHeight / 2 : 0));
        QApplication::processEvents();

        if (where == QLatin1String("first"))
            list.scrollToTop();
        else if (where == QLatin1String("last"))
            list.scrollToBottom();
        else
            list.scrollToItem(list.topLevelItem(19), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        const auto topEntry = [&] { return list.indexOfTopLevelItem(list.itemAt(5, 1)) + 1; };
        const int top = topEntry();
        // The last visible entry; at the end of the list the rows may stop short of the edge.
        QTreeWidgetItem* lastShown = list.itemAt(5, list.viewport()->height() - 1);
        const int bottom = lastShown ? list.indexOfTopLevelItem(lastShown) + 1 : list.Count();
        QVERIFY(bottom - top >= 3);
        int hovered = top;
        int from = top + 1;
        if (where == QLatin1String("bottom") || where == QLatin1String("last")) {
            hovered = bottom;
            from = bottom - 1;
        } else if (where == QLatin1String("middle")) {
            hovered = (top + bottom) / 2;
            from = hovered + 1;
        }

        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, entryCentre(list, from));
        const QPoint at = entryCentre(list, hovered);
        moveWithButton(list, at, list.viewport()->mapToGlobal(at).y());
        QCOMPARE(list.ItemText(hovered), QStringLiteral("entry %1").arg(from)); // swapped
        QCOMPARE(topEntry() - top, rowsScrolled);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, entryCentre(list, hovered));
    }

    // A press on empty space ends the drag of the entry clicked before: moving on over the
    // entries with the button held reorders nothing.
    void pressOnEmptySpaceDragsNothing() {
        FileList list;
        list.resize(520, 229);
        for (const char* text : {"1", "2", "3"})
            list.Add(QString::fromLatin1(text));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 1));
        const QPoint below = entryCentre(list, 3) + QPoint(0, 60);
        QVERIFY(!list.itemAt(below));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, below);
        QTest::mouseMove(list.viewport(), entryCentre(list, 3));
        QTest::mouseMove(list.viewport(), entryCentre(list, 2));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, entryCentre(list, 2));
        QCOMPARE(entries(list), QStringList({"1", "2", "3"}));
    }

    // Without a swap there is never any scrolling.
    void noScrollWithoutSwap() {
        FileList list;
        list.resize(300, 150);
        for (int i = 1; i <= 40; ++i)
            list.Add(QStringLiteral("same"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.scrollToItem(list.topLevelItem(19), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        const int before = list.verticalScrollBar()->value();
        const QPoint topRow(5, 5);
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, topRow + QPoint(0, 20));
        moveWithButton(list, topRow, 100);
        QCOMPARE(list.verticalScrollBar()->value(), before);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, topRow);
    }

    // Only data carrying local file paths may be dropped; anything else shows no-drop.
    void dragEnterAcceptsOnlyLocalFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("files") << "files" << int(Qt::CopyAction | Qt::MoveAction) << true;
        QTest::newRow("text") << "text" << int(Qt::CopyAction) << false;
        QTest::newRow("web address") << "web" << int(Qt::CopyAction) << false;
        QTest::newRow("file and web address") << "mixed" << int(Qt::CopyAction) << false;
        // Accepting a move would let the file manager delete the files.
        QTest::newRow("files, move only") << "files" << int(Qt::MoveAction) << false;
    }
    void dragEnterAcceptsOnlyLocalFiles() {
        QFETCH(QString, kind);
        QFETCH(int, actions);
        QFETCH(bool, accepted);
        QMimeData data;
        if (kind == QLatin1String("files"))
            data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"))});
        else if (kind == QLatin1String("text"))
            data.setText(QStringLiteral("/tmp/a.pdf"));
        else if (kind == QLatin1String("web"))
            data.setUrls({QUrl(QStringLiteral("https://example.com/a.pdf"))});
        else
            data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")),
                          QUrl(QStringLiteral("https://example.com/a.pdf"))});
        FileList list;
        QDragEnterEvent enter(QPoint(10, 10), Qt::DropActions(actions), &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCOMPARE(deliver(list, enter), accepted);
        if (!accepted)
            return;
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDragMoveEvent move(QPoint(20, 20), Qt::DropActions(actions), &data, Qt::LeftButton,
                            Qt::NoModifier);
        QVERIFY(deliver(list, move));
        QCOMPARE(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(20, 20), Qt::DropActions(actions), &data, Qt::LeftButton,
                        Qt::NoModifier);
        QVERIFY(deliver(list, drop));
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QTRY_COMPARE(list.Count(), 1);
    }

    // The paths of a text/uri-list as file managers send it: local hosts, comments, blank lines.
    void checkDroppedFilePaths_data() {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QStringList>("paths"); // empty: the drop is refused
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        const QStringList one = {"/tmp/a b.pdf"};
        QTest::newRow("no host") << QByteArray("file:///tmp/a%20b.pdf\r\n") << one;
        QTest::newRow("localhost") << QByteArray("file://localhost/tmp/a%20b.pdf\r\n") << one;
        QTest::newRow("LOCALHOST") << QByteArray("file://LOCALHOST/tmp/a%20b.pdf") << one;
        QTest::newRow("this computer") << "file://" + host + "/tmp/a%20b.pdf\r\n" << one;
        QTest::newRow("another computer")
            << QByteArray("file://elsewhere.example/tmp/a.pdf\r\n") << QStringList{};
        QTest::newRow("comment lines")
            << QByteArray("# dragged from a file manager\r\nfile:///tmp/a%20b.pdf\r\n#end\r\n")
            << one;
        QTest::newRow("blank lines and bare line feeds")
            << QByteArray("\nfile:///tmp/x.pdf\n\n  \nfile:///tmp/y.pdf")
            << QStringList{"/tmp/x.pdf", "/tmp/y.pdf"};
        QTest::newRow("non-ASCII") << QByteArray("file:///tmp/%CE%94.pdf")
                                   << QStringList{QString::fromUtf8("/tmp/\u0394.pdf")};
        QTest::newRow("only comments") << QByteArray("# nothing\r\n") << QStringList{};
        QTest::newRow("web address among files")
            << QByteArray("file:///tmp/x.pdf\r\nhttps://example.com/a.pdf\r\n") << QStringList{};
    }
    void checkDroppedFilePaths() {
        QFETCH(QByteArray, uriList);
        QFETCH(QStringList, paths);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        QStringList found;
        for (const DroppedPath& dropped : droppedFilePaths(&data)) {
            QVERIFY(dropped.problem.isEmpty());
            found.append(dropped.path);
        }
        QCOMPARE(found, paths);
    }

    // A folder dropped as file://localhost/... is a folder of this computer: its tree is added.
    void dropOfFolderThroughLocalhostAddsItsTree() {
        FolderFixture tree;
        FileList list;
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     "# a comment\r\nfile://localhost" +
                         QUrl::fromLocalFile(tree.path("alpha")).toEncoded(QUrl::RemoveScheme) +
                         "\r\n");
        QVERIFY(dragAndDrop(list, &data));
        QTRY_COMPARE(entries(list), tree.paths({"alpha/x.pdf", "alpha/y.txt", "alpha/deep/z.pdf",
                                                "alpha/deep/deeper/w.pdf"}));
    }

    // A name that is not valid UTF-8 cannot be handled, nor can a folder the system refuses to
    // read: after the drop, one plain message names each with its reason (the name with
    // replacement characters), and the rest of the drop arrives.
    void dropNamesWhatItLeftOutInOneMessage() {
        FolderFixture tree;
        tree.write("beta/locked/in.pdf");
        QVERIFY(QFile::setPermissions(tree.path("beta/locked"), {}));
        ScriptedDialogs dialogs;
        FileList list;
        const QByteArray folder = QUrl::fromLocalFile(tree.root()).toEncoded();
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     folder + "/bad%FFname.pdf\r\n" + folder + "/a.pdf\r\n" + folder + "/beta\r\n");
        {
            PermissionChecksApply checks;
            QVERIFY(checks.ok());
            QVERIFY(dragAndDrop(list, &data));
            QTRY_COMPARE(dialogs.messageTexts().size(), 1);
        }
        QFile::setPermissions(tree.path("beta/locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(entries(list), tree.paths({"a.pdf", "beta/B1.pdf",
                                            "beta/bad\x01"
                                            "dir/hidden.pdf",
                                            "beta/gamma/g.PDF", "beta/what?/q.pdf"}));
        const QString shown = tree.path(QString::fromUtf8("bad\uFFFDname.pdf"));
        QCOMPARE(dialogs.messageTexts(),
                 QStringList{"These could not be added:\r\r" + shown +
                             ": the name is not valid UTF-8\r" + tree.path("beta/locked") +
                             ": the folder cannot be read: " + qt_error_string(EACCES)});
        QCOMPARE(dialogs.shownOfKind("message").value(0).title, QString());
    }

    // Dropped files are added as given, folders expanded in place with every file of their
    // tree, in the drop's order, after the entries already there.
    void dropAddsInOrder_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("expected");
        QStringList alpha = {"alpha/x.pdf", "alpha/y.txt", "alpha/deep/z.pdf",
                             "alpha/deep/deeper/w.pdf"};
        QStringList gamma = {"beta/gamma/g.PDF"};
        QTest::newRow("file then folder")
            << QStringList{"notes.txt", "alpha"} << QStringList{"notes.txt"} + alpha;
        QTest::newRow("folder then file")
            << QStringList{"alpha", "notes.txt"} << alpha + QStringList{"notes.txt"};
        QTest::newRow("two folders") << QStringList{"beta/gamma", "alpha"} << gamma + alpha;
        QTest::newRow("listed file again") << QStringList{"a.pdf"} << QStringList{"a.pdf"};
        // The root, dropped with a trailing separator: the added paths have single ones.
        QTest::newRow("whole tree") << QStringList{""} << FolderFixture::allOrder();
        QTest::newRow("hidden file as given")
            << QStringList{".hidden.pdf"} << QStringList{".hidden.pdf"};
    }
    void dropAddsInOrder() {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, expected);
        FolderFixture tree;
        FileList list;
        list.Add(tree.path("a.pdf"));
        std::unique_ptr<QMimeData> data(fileData(tree.paths(dropped)));
        QVERIFY(dragAndDrop(list, data.get()));
        QTRY_COMPARE(entries(list), tree.paths(QStringList{"a.pdf"} + expected));
    }

    // A path that cannot be examined is named in the message and skipped; a missing one is
    // added as given, like any other dropped file; the rest of the drop still arrives.
    void dropSkipsPathThatCannotBeExamined() {
        FolderFixture tree;
        ScriptedDialogs dialogs;
        FileList list;
        const QString tooLong = tree.path(QString(300, QLatin1Char('n')) + ".pdf");
        const QString missing = tree.path("gone.pdf");
        std::unique_ptr<QMimeData> data(
            fileData({tree.path("a.pdf"), tooLong, missing, tree.path("beta/gamma")}));
        QVERIFY(dragAndDrop(list, data.get()));
        QTRY_COMPARE(entries(list),
                     QStringList({tree.path("a.pdf"), missing, tree.path("beta/gamma/g.PDF")}));
        QTRY_COMPARE(dialogs.messageTexts(), QStringList{"This could not be added:\r\r" + tooLong +
                                                         ": the path cannot be examined: " +
                                                         qt_error_string(ENAMETOOLONG)});
    }

    // Two drops in a row each arrive whole, in their order.
    void consecutiveDropsKeepTheirOrder() {
        FolderFixture tree;
        FileList list;
        std::unique_ptr<QMimeData> first(fileData({tree.path("alpha")}));
        std::unique_ptr<QMimeData> second(fileData({tree.path("notes.txt")}));
        QVERIFY(dragAndDrop(list, first.get()));
        QVERIFY(dragAndDrop(list, second.get()));
        QTRY_COMPARE(entries(list), tree.paths({"alpha/x.pdf", "alpha/y.txt", "alpha/deep/z.pdf",
                                                "alpha/deep/deeper/w.pdf", "notes.txt"}));
    }
};

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
