#include "core/stamping/Colors.h"

#include <QColor>
#include <QLocale>
#include <QStringList>
#include <QTest>

#include <clocale>

class TestColors : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, "C");
    }

    void colorTexts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<QString>("tool");
        struct Row {
            qint32 value;
            const char* rgb;
            const char* tool;
        };
        const Row rows[] = {
            {255, "255,0,0", "1 0 0"},
            {0, "0,0,0", "0 0 0"},
            {65280, "0,255,0", "0 1 0"},
            {16711680, "0,0,255", "0 0 1"},
            {8421504, "128,128,128", "0.502 0.502 0.502"},
            {900928, "64,191,13", "0.251 0.749 0.051"},
            {16777215, "255,255,255", "1 1 1"},
            // Every component comes back exactly: 6 (0.0235...) gives 0.024, 229 0.898, and
            // #123456 0.071 0.204 0.337.
            {6 + 229 * 256 + 26 * 65536, "6,229,26", "0.024 0.898 0.102"},
            {0x12 + 0x34 * 256 + 0x56 * 65536, "18,52,86", "0.071 0.204 0.337"},
            // Bits above the colour carry none, for the swatch and the stamp alike: a value
            // written by hand never makes the tool refuse a component above 1 or below 0.
            {16777216 + 255, "255,0,0", "1 0 0"},
            {0x7F000000 + 8421504, "128,128,128", "0.502 0.502 0.502"},
            {-1, "255,255,255", "1 1 1"},
            {-16777216, "0,0,0", "0 0 0"},
            {-16776961, "255,0,0", "1 0 0"},
        };
        // Under a decimal-comma locale the tool must still get points.
        for (const char* locale : {"C", "de_DE", "fr_FR"}) {
            for (const Row& row : rows) {
                QTest::addRow("%d %s", row.value, locale)
                    << QString::fromLatin1(locale) << row.value << QString::fromLatin1(row.rgb)
                    << QString::fromLatin1(row.tool);
            }
        }
    }
    void colorTexts() {
        QFETCH(QString, locale);
        QFETCH(qint32, value);
        QFETCH(QString, rgb);
        QFETCH(QString, tool);
        QLocale::setDefault(QLocale(locale));
        if (locale != QLatin1String("C"))
            std::setlocale(LC_NUMERIC, (locale + QStringLiteral(".UTF-8")).toLatin1().constData());
        const QStringList parts = rgb.split(QLatin1Char(','));
        QCOMPARE(colorFromValue(value),
                 QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()));
        QCOMPARE(colorToToolText(value), tool);
    }

    // A colour chosen in the dialog is stored as a value that means that colour again; a value
    // with bits above the colour is stored back as its colour alone.
    void valueOfAColor_data() {
        QTest::addColumn<qint32>("value");
        QTest::addColumn<qint32>("stored");
        QTest::newRow("red") << 255 << 255;
        QTest::newRow("grey") << 8421504 << 8421504;
        QTest::newRow("white") << 16777215 << 16777215;
        QTest::newRow("black") << 0 << 0;
        QTest::newRow("high bits") << 16777216 + 255 << 255;
        QTest::newRow("negative") << -1 << 16777215;
    }
    void valueOfAColor() {
        QFETCH(qint32, value);
        QFETCH(qint32, stored);
        QCOMPARE(valueFromColor(colorFromValue(value)), stored);
        // A colour given in another model is stored by its red, green and blue.
        QCOMPARE(valueFromColor(colorFromValue(value).toHsv()), stored);
    }

    // A reader that scales the tool's intensities back to 0..255 gets every component of every
    // colour again: nothing is rounded away on the way to the stamp.
    void everyComponentComesBackExactly() {
        for (int c = 0; c < 256; ++c) {
            const QStringList parts = colorToToolText(c + (c << 8) + (c << 16)).split(' ');
            QCOMPARE(parts.size(), 3);
            for (const QString& part : parts) {
                QVERIFY2(part.size() <= 5, qPrintable(part));
                QCOMPARE(qRound(part.toDouble() * 255), c);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestColors)
#include "tst_colors.moc"
