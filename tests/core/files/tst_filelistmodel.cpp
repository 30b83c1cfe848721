/*
 * Tests FileListModel with no view attached. Each test builds a fresh model, fills it through Add,
 * then checks Entries, ItemText, BaseFolder and the rowsInserted, rowsRemoved and dataChanged
 * signals after Remove, Insert, Swap or Clear. Positions given to the model count from 1, while
 * item-model rows count from 0, so the tests convert with plus or minus one. Where a
 * QAbstractItemModelTester is attached before filling, every change is checked against the
 * item-model contract as it happens. Data-driven tests pair a _data slot with the slot of the same
 * name.
 */
#include "core/files/FileListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The run's input entries on their own, without any widget: order, numbering from 1, every
// change, and the item-model signals a view follows (checked throughout by Qt's model tester).
class TestFileListModel : public QObject {
    Q_OBJECT

    static QStringList abc() { return {"/in/a.pdf", "/in/b.pdf", "/in/c.pdf"}; }
    // Uses Add's one-argument form, so entries filled here have no base folder; insert relies on
    // this when it expects an empty BaseFolder for every other entry.
    static void fill(FileListModel& model, const QStringList& texts) {
        for (const QString& text : texts)
            model.Add(text);
    }

private slots:
    // Entries keep the order they were added in, duplicates and any text included, and are
    // numbered 1 to Count(); positions outside that give nothing.
    void keepsOrderAndNumbersFromOne() {
        FileListModel model;
        // Made before fill so that each Add's row insertion is checked too; in QtTest mode a
        // broken model contract fails the current test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Holds a duplicate and an empty text, to show that Add neither merges nor drops them.
        const QStringList texts = {"/in/b.pdf", "/in/a.pdf", "/in/b.pdf", "", "中文 Ελλάδα.pdf"};
        fill(model, texts);
        QCOMPARE(model.Count(), 5);
        QCOMPARE(model.Entries(), texts);
        QCOMPARE(model.ItemText(1), QStringLiteral("/in/b.pdf"));
        QCOMPARE(model.ItemText(5), QStringLiteral("中文 Ελλάδα.pdf"));
        // Positions 0, 6 and -1 fall outside 1 to Count() for five entries and give an empty
        // QString.
        QCOMPARE(model.ItemText(0), QString());
        QCOMPARE(model.ItemText(6), QString());
        QCOMPARE(model.ItemText(-1), QString());
        // Row 1 is position 2, so this reads "/in/a.pdf", the second text.
        QCOMPARE(model.data(model.index(1)).toString(), QStringLiteral("/in/a.pdf"));
        QCOMPARE(model.rowCount(), 5);
    }

    // The run reads the entries through the file source it is given.
    void isTheRunsFileSource() {
        FileListModel model;
        fill(model, abc());
        // Read through the FileSource base, the same entries and 1-based positions appear.
        const FileSource& source = model;
        QCOMPARE(source.Count(), 3);
        QCOMPARE(source.ItemText(3), QStringLiteral("/in/c.pdf"));
    }

    void remove_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("first") << 1 << true << QStringList{"/in/b.pdf", "/in/c.pdf"};
        QTest::newRow("middle") << 2 << true << QStringList{"/in/a.pdf", "/in/c.pdf"};
        QTest::newRow("last") << 3 << true << QStringList{"/in/a.pdf", "/in/b.pdf"};
        // With three entries, only positions 1 to 3 exist; 0 and 4 leave the list as it was and
        // emit no rowsRemoved.
        QTest::newRow("none at 0") << 0 << false << abc();
        QTest::newRow("none past the end") << 4 << false << abc();
    }
    void remove() {
        QFETCH(int, position);
        QFETCH(bool, removed);
        QFETCH(QStringList, after);
        FileListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, abc());
        // Attached after fill so that the three insertions are not counted, only what Remove
        // emits.
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QCOMPARE(model.Remove(position), removed);
        QCOMPARE(model.Entries(), after);
        QCOMPARE(removals.size(), removed ? 1 : 0);
    }

    // Inserting puts an entry at its place, with its folder; a place outside the list puts it at
    // the nearest end.
    void insert_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 1
                               << QStringList{"/in/x.pdf", "/in/a.pdf", "/in/b.pdf", "/in/c.pdf"}
                               << 0;
        QTest::newRow("middle") << 3
                                << QStringList{"/in/a.pdf", "/in/b.pdf", "/in/x.pdf", "/in/c.pdf"}
                                << 2;
        QTest::newRow("just past the end")
            << 4 << QStringList{"/in/a.pdf", "/in/b.pdf", "/in/c.pdf", "/in/x.pdf"} << 3;
        // Positions past the end clamp to the end, row 3; in the next row -5 clamps to row 0.
        QTest::newRow("far past the end")
            << 99 << QStringList{"/in/a.pdf", "/in/b.pdf", "/in/c.pdf", "/in/x.pdf"} << 3;
        QTest::newRow("before the start")
            << -5 << QStringList{"/in/x.pdf", "/in/a.pdf", "/in/b.pdf", "/in/c.pdf"} << 0;
    }
    void insert() {
        QFETCH(int, position);
        QFETCH(QStringList, after);
        QFETCH(int, row);
        FileListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, abc());
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        model.Insert(position, QStringLiteral("/in/x.pdf"), QStringLiteral("/in"));
        QCOMPARE(model.Entries(), after);
        QCOMPARE(insertions.size(), 1);
        // Argument 1 of rowsInserted is the first inserted row; for position 3 it is 2.
        QCOMPARE(insertions.first().at(1).toInt(), row);
        // row + 1 turns the row back into a position; only the inserted entry carries "/in".
        QCOMPARE(model.BaseFolder(row + 1), QStringLiteral("/in"));
        for (int other = 1; other <= model.Count(); ++other) {
            if (other != row + 1)
                QCOMPARE(model.BaseFolder(other), QString());
        }
    }

    void swap_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("neighbours")
            << 1 << 2 << true << QStringList{"/in/b.pdf", "/in/a.pdf", "/in/c.pdf"};
        QTest::newRow("ends, either way round")
            << 3 << 1 << true << QStringList{"/in/c.pdf", "/in/b.pdf", "/in/a.pdf"};
        // Swapping a position with itself succeeds but changes no text, so no dataChanged rows are
        // expected.
        QTest::newRow("with itself") << 2 << 2 << true << abc();
        QTest::newRow("outside") << 1 << 4 << false << abc();
        QTest::newRow("zero") << 0 << 1 << false << abc();
    }
    void swap() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, done);
        QFETCH(QStringList, after);
        FileListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, abc());
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.Swap(first, second), done);
        QCOMPARE(model.Entries(), after);
        // A view learns of exactly the rows whose text changed.
        QList<int> changedRows;
        for (const QList<QVariant>& change : changes)
            changedRows.append(change.at(0).toModelIndex().row());
        std::sort(changedRows.begin(), changedRows.end());
        QList<int> expectedRows;
        if (done && first != second)
            expectedRows = {std::min(first, second) - 1, std::max(first, second) - 1};
        QCOMPARE(changedRows, expectedRows);
    }

    // An entry found in a walked folder keeps that folder through every change of the list, so
    // a run that keeps the folder structure places its result right.
    void baseFoldersFollowTheirEntries() {
        FileListModel model;
        model.Add("/in/a.pdf");
        model.Add("/tree/x/b.pdf", "/tree");
        model.Add("/tree/y/c.pdf", "/tree");
        model.Add("/other/d.pdf", "/other");
        const FileSource& source = model;
        QCOMPARE(source.BaseFolder(1), QString());
        QCOMPARE(source.BaseFolder(2), QStringLiteral("/tree"));
        // Swap gives d, b, c, a; removing position 2 then drops b, leaving d, c, a with their
        // folders moved along.
        QVERIFY(model.Swap(1, 4));
        QVERIFY(model.Remove(2));
        QCOMPARE(model.Entries(), (QStringList{"/other/d.pdf", "/tree/y/c.pdf", "/in/a.pdf"}));
        QCOMPARE(source.BaseFolder(1), QStringLiteral("/other"));
        QCOMPARE(source.BaseFolder(2), QStringLiteral("/tree"));
        QCOMPARE(source.BaseFolder(3), QString());
        // A position past Count() gives an empty folder, as ItemText does.
        QCOMPARE(source.BaseFolder(4), QString());
        // After Clear, a newly added entry at position 1 has no folder, so Clear drops folders
        // along with texts.
        model.Clear();
        model.Add("/in/e.pdf");
        QCOMPARE(source.BaseFolder(1), QString());
    }

    void clearAndContains() {
        FileListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, abc());
        QVERIFY(model.Contains(QStringLiteral("/in/b.pdf")));
        QVERIFY(!model.Contains(QStringLiteral("/IN/B.PDF"))); // letter case counts
        // Contains compares the whole text, so a prefix of an entry does not count.
        QVERIFY(!model.Contains(QStringLiteral("/in/b")));
        model.Clear();
        QCOMPARE(model.Count(), 0);
        QVERIFY(!model.Contains(QStringLiteral("/in/b.pdf")));
        model.Clear(); // an empty list stays empty
        model.Add(QStringLiteral("/in/d.pdf"));
        QCOMPARE(model.Entries(), QStringList{"/in/d.pdf"});
    }
};

// A GUI-less main is enough, since the model needs no widgets.
QTEST_GUILESS_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
