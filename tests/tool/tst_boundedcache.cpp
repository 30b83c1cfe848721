// The map a batch worker keeps shaped lines, font subsets and font tables in between files:
// it never holds more than its budget, and what it drops is what was used least recently.

#include "BoundedCache.h"

#include <QTest>

#include <string>

class TestBoundedCache : public QObject {
    Q_OBJECT

private slots:
    // Each step is "+KEY SIZE" (keep a value of that many bytes under the key, the value being
    // the key itself) or "?KEY" (look it up); "kept" is the keys found at the end.
    void keepsTheMostRecentlyUsedWithinItsBudget_data() {
        QTest::addColumn<int>("budget");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("bytes");
        QTest::newRow("all fit") << 10 << QStringList{"+a 4", "+b 4"} << QStringList{"a", "b"} << 8;
        QTest::newRow("the oldest goes")
            << 10 << QStringList{"+a 4", "+b 4", "+c 4"} << QStringList{"b", "c"} << 8;
        QTest::newRow("a look-up makes an entry recent")
            << 10 << QStringList{"+a 4", "+b 4", "?a", "+c 4"} << QStringList{"a", "c"} << 8;
        QTest::newRow("a large value drops several")
            << 10 << QStringList{"+a 3", "+b 3", "+c 3", "+d 9"} << QStringList{"d"} << 9;
        QTest::newRow("a value beyond the budget is not kept, nor does it drop others")
            << 10 << QStringList{"+a 4", "+b 11"} << QStringList{"a"} << 4;
        QTest::newRow("keeping a key again replaces its size")
            << 10 << QStringList{"+a 4", "+b 4", "+a 6"} << QStringList{"a", "b"} << 10;
    }

    void keepsTheMostRecentlyUsedWithinItsBudget() {
        QFETCH(int, budget);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, kept);
        QFETCH(int, bytes);
        cpdf::BoundedCache<std::string, std::string> cache(static_cast<std::size_t>(budget));
        for (const QString& step : steps) {
            const std::string key = step.mid(1).section(' ', 0, 0).toStdString();
            if (step.startsWith('+')) {
                const auto size = step.section(' ', 1).toULongLong();
                // The value comes back whether it is kept or not.
                QCOMPARE(*cache.insert(key, key, size), key);
            } else {
                cache.find(key);
            }
        }
        QStringList found;
        for (const char* key : {"a", "b", "c", "d"}) {
            if (std::shared_ptr<const std::string> value = cache.find(key)) {
                QCOMPARE(*value, std::string(key));
                found.append(key);
            }
        }
        QCOMPARE(found, kept);
        QCOMPARE(cache.bytesUsed(), static_cast<std::size_t>(bytes));
    }

    // A value handed out stays valid after the cache has dropped it.
    void droppedValuesStayValidForTheirHolder() {
        cpdf::BoundedCache<std::string, std::string> cache(4);
        std::shared_ptr<const std::string> held = cache.insert("a", "first", 4);
        cache.insert("b", "second", 4);
        QVERIFY(!cache.find("a"));
        QCOMPARE(*held, std::string("first"));
    }
};

QTEST_GUILESS_MAIN(TestBoundedCache)
#include "tst_boundedcache.moc"
