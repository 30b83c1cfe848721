#include "core/stamping/FileDates.h"

#include "FileTimes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

// A file's time of one kind in the general date format, as plain text so that a failure shows
// both values; "<none>" when the file system does not give that time.
QString Shown(const QString& path, FileDateKind kind, const QLocale& locale = QLocale::system()) {
    const std::optional<QDateTime> time = fileLocalTime(path, kind);
    return time ? generalDateText(*time, locale) : QStringLiteral("<none>");
}

} // namespace

class TestFileDates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A zone two hours east of UTC in summer, so that a time not converted to local time
        // shows. A POSIX rule needs no time-zone database.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        QLocale::setDefault(QLocale(QStringLiteral("fi_FI")));
    }

    void checkGeneralDateText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QString>("expected");
        const QDateTime afternoon(QDate(2021, 8, 31), QTime(15, 4, 5));
        QTest::newRow("en_US") << "en_US" << afternoon << "8/31/2021 3:04:05 PM";
        QTest::newRow("de_DE") << "de_DE" << afternoon << "31.08.2021 15:04:05";
        QTest::newRow("en_GB") << "en_GB" << afternoon << "31/08/2021 15:04:05";
        // Qt's ja_JP short forms are yyyy/MM/dd and H:mm; the seconds go after the minutes.
        QTest::newRow("ja_JP") << "ja_JP" << afternoon << "2021/08/31 15:04:05";
        // No locale configured (LANG=C): the C library's own forms, without blanks.
        QTest::newRow("C") << "C" << afternoon << "08/31/2021 15:04:05";
        // The hour-minute separator is the locale's.
        QTest::newRow("fi_FI dots") << "fi_FI" << afternoon << "31.8.2021 15.04.05";
        // zh_TW's time form puts a day period before the hour; it reads as the AM/PM text.
        QTest::newRow("zh_TW afternoon") << "zh_TW" << afternoon << "2021/8/31 下午3:04:05";
        QTest::newRow("en_US morning")
            << "en_US" << QDateTime(QDate(2022, 3, 1), QTime(8, 0)) << "3/1/2022 8:00:00 AM";
        QTest::newRow("en_US midnight: date alone")
            << "en_US" << QDateTime(QDate(2021, 8, 31), QTime(0, 0)) << "8/31/2021";
        QTest::newRow("de_DE midnight: date alone")
            << "de_DE" << QDateTime(QDate(2021, 8, 31), QTime(0, 0)) << "31.08.2021";
        QTest::newRow("a moment after midnight")
            << "en_US" << QDateTime(QDate(2021, 8, 31), QTime(0, 0, 0, 1))
            << "8/31/2021 12:00:00 AM";
        QTest::newRow("UTC given, local shown")
            << "de_DE" << QDateTime(QDate(2021, 8, 31), QTime(13, 4, 5), Qt::UTC)
            << "31.08.2021 15:04:05";
        QTest::newRow("invalid") << "en_US" << QDateTime() << "";
    }
    void checkGeneralDateText() {
        QFETCH(QString, locale);
        QFETCH(QDateTime, local);
        QFETCH(QString, expected);
        QCOMPARE(generalDateText(local, QLocale(locale)), expected);
    }

    void fileTimes_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "a.pdf";
        QTest::newRow("blanks") << "my report  final.pdf";
        QTest::newRow("several scripts") << "Größe Ελλάδα 中文 файл.pdf";
        QTest::newRow("no extension") << "noext";
    }
    void fileTimes() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(MakeFileWithTimes(path, QDateTime(QDate(2021, 8, 31), QTime(15, 4, 5)),
                                  QDateTime(QDate(2021, 9, 1), QTime(10, 20, 30))));
        const QLocale de(QStringLiteral("de_DE"));
        QCOMPARE(Shown(path, FileDateKind::Modified, de), QStringLiteral("31.08.2021 15:04:05"));
        QCOMPARE(Shown(path, FileDateKind::Accessed, de), QStringLiteral("01.09.2021 10:20:30"));
        QCOMPARE(Shown(path, FileDateKind::Modified, QLocale(QStringLiteral("en_US"))),
                 QStringLiteral("8/31/2021 3:04:05 PM"));
    }

    // File times are kept in UTC; the text shows them in local time.
    void fileTimeShownInLocalTime() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("utc.pdf"));
        const QDateTime utc(QDate(2021, 8, 31), QTime(13, 4, 5), Qt::UTC);
        QVERIFY(MakeFileWithTimes(path, utc, utc));
        QCOMPARE(Shown(path, FileDateKind::Modified, QLocale(QStringLiteral("de_DE"))),
                 QStringLiteral("31.08.2021 15:04:05"));
    }

    void fileAtMidnightGivesDateAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("midnight.pdf"));
        const QDateTime midnight(QDate(2021, 8, 31), QTime(0, 0));
        QVERIFY(MakeFileWithTimes(path, midnight, midnight));
        QCOMPARE(Shown(path, FileDateKind::Modified, QLocale(QStringLiteral("en_US"))),
                 QStringLiteral("8/31/2021"));
    }

    void creationTime() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Ελλάδα.pdf"));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        QVERIFY(MakeFileWithTimes(path, QDateTime(QDate(2021, 8, 31), QTime(15, 4, 5)),
                                  QDateTime(QDate(2021, 8, 31), QTime(15, 4, 5))));
        const QDateTime after = QDateTime::currentDateTime().addSecs(2);
        const std::optional<QDateTime> created = fileLocalTime(path, FileDateKind::Created);
        if (!created) {
            // Then the text must be missing too, never an invented date.
            QCOMPARE(Shown(path, FileDateKind::Created, QLocale(QStringLiteral("de_DE"))),
                     QStringLiteral("<none>"));
            QSKIP("This file system records no creation (birth) time for files.");
        }
        // Setting the last-write time does not move the creation time.
        QVERIFY2(*created >= before && *created <= after, qPrintable(created->toString()));
        const QString text = Shown(path, FileDateKind::Created, QLocale(QStringLiteral("de_DE")));
        QVERIFY2(text.startsWith(created->date().toString(QStringLiteral("dd.MM.yyyy "))),
                 qPrintable(text));
    }

    void unavailableTimesGiveNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << "/nonexistent-folder-for-test/a.pdf";
        QTest::newRow("empty path") << "";
    }
    void unavailableTimesGiveNothing() {
        QFETCH(QString, path);
        const QLocale en(QStringLiteral("en_US"));
        QCOMPARE(Shown(path, FileDateKind::Created, en), QStringLiteral("<none>"));
        QCOMPARE(Shown(path, FileDateKind::Modified, en), QStringLiteral("<none>"));
        QCOMPARE(Shown(path, FileDateKind::Accessed, en), QStringLiteral("<none>"));
        QCOMPARE(Shown(path, FileDateKind::Modified), QStringLiteral("<none>"));
    }

    // The forms the run calls use the user's locale; this machine runs without one (LANG=C).
    void userLocaleForms() {
        if (QLocale::system().language() != QLocale::C)
            QSKIP("Only checked where no time locale is configured.");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pdf"));
        QVERIFY(MakeFileWithTimes(path, QDateTime(QDate(2021, 8, 31), QTime(15, 4, 5)),
                                  QDateTime(QDate(2021, 8, 31), QTime(15, 4, 6))));
        QCOMPARE(Shown(path, FileDateKind::Modified), QStringLiteral("08/31/2021 15:04:05"));
        QCOMPARE(Shown(path, FileDateKind::Accessed), QStringLiteral("08/31/2021 15:04:06"));
        QCOMPARE(shortDateText(QDate(2021, 8, 31)), QStringLiteral("08/31/2021"));
    }
};

QTEST_GUILESS_MAIN(TestFileDates)
#include "tst_filedates.moc"
