#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/ui/ErrorReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSettings>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using settings::Key;

namespace {

// The file a path names right now: its inode and its modification time in nanoseconds. A
// write of the store puts a new file in place, so the pair changes with every write.
QPair<qint64, qint64> fileIdentity(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {-1, -1};
    return {static_cast<qint64>(status.st_ino),
            static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
#else
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
#endif
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void init() { QFile::remove(settingsLocation()); }

    void missingKeyGivesDefaultAsText_data() {
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QVariant(1) << "1";
        QTest::newRow("flag false") << QVariant(false) << "False";
        QTest::newRow("flag true") << QVariant(true) << "True";
        QTest::newRow("text") << QVariant(QStringLiteral("36")) << "36";
        QTest::newRow("nothing") << QVariant() << "";
    }
    void missingKeyGivesDefaultAsText() {
        QFETCH(QVariant, defaultValue);
        QFETCH(QString, expected);
        QCOMPARE(readSetting(QStringLiteral("Absent"), defaultValue), expected);
    }

    void writtenTextReadsBackUnchanged_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("flag") << "True";
        QTest::newRow("path with blanks") << "/home/a user/My Folder/";
        QTest::newRow("equals and semicolon") << "a=b;c,d";
        QTest::newRow("non-latin") << "Größe Ελλάδα 中文";
        QTest::newRow("empty") << "";
    }
    void writtenTextReadsBackUnchanged() {
        QFETCH(QString, text);
        writeSetting(QStringLiteral("Key"), text);
        QCOMPARE(readSetting(QStringLiteral("Key"), QStringLiteral("default")), text);
    }

    void storeIsBrevantaIniInConfigFolderUnderSectionVelatrix() {
        writeSetting(QStringLiteral("Size"), QStringLiteral("48"));
        const QString expected =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brevanta.ini");
        QCOMPARE(settingsLocation(), expected);
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY2(content.contains("[Velatrix]"), content.constData());
        QVERIFY2(content.contains("Size=48"), content.constData());
    }

    // The window stores every option as it is restored at its start and as it changes. Each
    // write replaces the file and waits for the disk, so a write of the text stored already
    // leaves the file alone; another text, or a key not stored yet, is written as before.
    void writingTheStoredTextLeavesTheFileAlone() {
        writeSetting(QStringLiteral("Size"), QStringLiteral("48"));
        const auto written = fileIdentity(settingsLocation());
        QVERIFY(written.first >= 0);
        writeSetting(QStringLiteral("Size"), QStringLiteral("48"));
        QCOMPARE(fileIdentity(settingsLocation()), written);

        writeSetting(QStringLiteral("Size"), QStringLiteral("36"));
        QVERIFY(fileIdentity(settingsLocation()) != written);
        QCOMPARE(readSetting(QStringLiteral("Size")), QStringLiteral("36"));

        // An empty text is stored, not taken for a missing key.
        writeSetting(QStringLiteral("Text5"), QString());
        QCOMPARE(readSetting(QStringLiteral("Text5"), QStringLiteral("default")), QString());
    }

    // Another running copy writes through its own handle; our next read must see it.
    void readSeesWritesMadeElsewhere() {
        writeSetting(QStringLiteral("Color"), QStringLiteral("255"));
        QCOMPARE(readSetting(QStringLiteral("Color")), QStringLiteral("255"));
        QTest::qWait(1100); // a new modification time, as another process's write would give
        QFile file(settingsLocation());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Velatrix]\nColor=16711680\n");
        file.close();
        QCOMPARE(readSetting(QStringLiteral("Color")), QStringLiteral("16711680"));
    }
    // Every setting under the name and with the default that stored settings files rely on.
    void everyKeyKeepsItsStoredNameAndDefault_data() {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("defaultText");
        QTest::newRow("date chosen") << Key::StampDateChosen << "Option3"
                                     << "True";
        QTest::newRow("time chosen") << Key::StampTimeChosen << "Option4"
                                     << "False";
        QTest::newRow("date and time chosen") << Key::StampDateTimeChosen << "Option5"
                                              << "False";
        QTest::newRow("custom text chosen") << Key::StampCustomTextChosen << "Option6"
                                            << "False";
        QTest::newRow("file property chosen") << Key::StampFilePropertyChosen << "Option7"
                                              << "False";
        QTest::newRow("to folder chosen") << Key::SaveToFolderChosen << "Option8"
                                          << "True";
        QTest::newRow("beside original chosen") << Key::SaveBesideOriginalChosen << "Option9"
                                                << "False";
        QTest::newRow("milliseconds") << Key::ShowMilliseconds << "Check1"
                                      << "0";
        QTest::newRow("file date layout") << Key::FileDateLayout << "Combo1"
                                          << "Timestamp and Datestamp";
        QTest::newRow("font") << Key::FontIndex << "Combo3"
                              << "0";
        QTest::newRow("file date") << Key::FileDateIndex << "Combo5"
                                   << "0";
        QTest::newRow("font size") << Key::FontSize << "Size"
                                   << "36";
        QTest::newRow("position") << Key::PositionIndex << "Position"
                                  << "0";
        QTest::newRow("colour") << Key::ColorValue << "Color"
                                << "255";
        QTest::newRow("time") << Key::StampTime << "Stamp Time 1"
                              << "";
        QTest::newRow("date-and-time time") << Key::DateTimeTime << "Stamp Time 2"
                                            << "";
        QTest::newRow("custom text") << Key::CustomText << "Text5"
                                     << "";
        QTest::newRow("save mode") << Key::SaveMode << "Background Type"
                                   << "1";
        QTest::newRow("sample files") << Key::SampleFiles << "Snapshot"
                                      << "";
        QTest::newRow("scan extension") << Key::FolderScanExtension << "Extension"
                                        << "pdf";
        QTest::newRow("scan folder") << Key::LastScanFolder << "LastFolder"
                                     << "";
        QTest::newRow("output folder pick") << Key::LastOutputFolderPick << "LastFolderDot"
                                            << "";
        QTest::newRow("keep folder structure")
            << Key::KeepFolderStructure << "Keep Folder Structure"
            << "False";
        QTest::newRow("last preset") << Key::LastPreset << "Last Preset"
                                     << "";
        QTest::newRow("picture chosen") << Key::StampImageChosen << "Stamp With Image"
                                        << "False";
        QTest::newRow("picture") << Key::StampImage << "Stamp Image"
                                 << "";
        QTest::newRow("picture page") << Key::StampImagePage << "Stamp Image Page"
                                      << "1";
        QTest::newRow("picture sizing") << Key::StampImageSizing << "Stamp Image Sizing"
                                        << "Own";
        QTest::newRow("picture size") << Key::StampImageSize << "Stamp Image Size"
                                      << "1";
        QTest::newRow("stamp list") << Key::StampList << "Stamp List"
                                    << "";
    }
    void everyKeyKeepsItsStoredNameAndDefault() {
        QFETCH(Key, key);
        QFETCH(QString, storedName);
        QFETCH(QString, defaultText);
        QCOMPARE(settings::storedName(key), storedName);
        QCOMPARE(settings::read(key), defaultText);
        settings::write(key, QStringLiteral("written"));
        QCOMPARE(readSetting(storedName), QStringLiteral("written"));
    }

    // Computed when read: the desktop folder, or home without one, ending in a separator.
    void outputFolderDefaultsToAFolderThatExists() {
        QCOMPARE(settings::storedName(Key::OutputFolder), QStringLiteral("Output Folder"));
        const QString folder = settings::read(Key::OutputFolder);
        QVERIFY(folder.endsWith(QDir::separator()));
        QVERIFY(QFileInfo(folder).isDir());
    }

    // A typed read of a key stored in another form, or of a bad stored text, is a step error
    // naming the setting, never a silent zero.
    void typedReadsRefuseWrongForms() {
        QVERIFY_THROWS_EXCEPTION(ui::StepError, settings::readFlag(Key::FontSize));
        QVERIFY_THROWS_EXCEPTION(ui::StepError, settings::readColourValue(Key::FontIndex));
        settings::write(Key::FontIndex, QStringLiteral("abc"));
        try {
            settings::readWholeNumber(Key::FontIndex);
            QFAIL("no error");
        } catch (const ui::StepError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("\"Combo3\"")),
                     qPrintable(e.description()));
        }
        settings::writeFlag(Key::StampTimeChosen, true);
        QCOMPARE(readSetting(QStringLiteral("Option4")), QStringLiteral("True"));
        QCOMPARE(settings::readFlag(Key::StampTimeChosen), true);
    }

    // A settings file written by the program before the key table had meanings reads back
    // with the same values, and writing every value back leaves the file byte for byte as it
    // was.
    void earlierSettingsFileReadsBackIdentically() {
        QFile fixture(QStringLiteral(VELATRIX_TEST_DATA "/settings/Brevanta.ini"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray original = fixture.readAll();
        QFile::remove(settingsLocation());
        QVERIFY(QDir().mkpath(QFileInfo(settingsLocation()).absolutePath()));
        QVERIFY(QFile::copy(fixture.fileName(), settingsLocation()));
        QFile::setPermissions(settingsLocation(), QFile::ReadOwner | QFile::WriteOwner);

        QCOMPARE(settings::read(Key::OutputFolder),
                 QStringLiteral("/home/someone/Stamped results; \"final\"/"));
        QCOMPARE(settings::read(Key::FontSize), QStringLiteral("7,5"));
        QCOMPARE(
            settings::read(Key::CustomText),
            QString::fromUtf8("CONFIDENTIAL\nline two, = [x] \xc3\xa9\xe6\x97\xa5\xe6\x9c\xac"));
        QCOMPARE(settings::read(Key::DateTimeTime), QStringLiteral("3:04:05 PM"));
        QCOMPARE(settings::readFlag(Key::StampCustomTextChosen), true);
        QCOMPARE(settings::readFlag(Key::StampDateChosen), false);
        QCOMPARE(settings::readWholeNumber(Key::FontIndex), 13);
        QCOMPARE(settings::readColourValue(Key::ColorValue), 8421504);
        QCOMPARE(settings::readNumber(Key::SaveMode), 2.0);
        QCOMPARE(settings::read(Key::SampleFiles), QString::fromLatin1("\xd5\xd3\x9c\xa1\x9a"));

        // Every key the earlier version stored is written back through the table; keys added
        // since then are not in the file and stay out of it.
        QSettings stored(settingsLocation(), QSettings::IniFormat);
        stored.beginGroup(QStringLiteral("Velatrix"));
        const QStringList earlierKeys = stored.childKeys();
        QVERIFY(earlierKeys.size() > 10);
        for (const settings::KeyInfo& info : settings::keyTable()) {
            if (earlierKeys.contains(info.storedName))
                settings::write(info.key, settings::read(info.key));
        }
        QFile rewritten(settingsLocation());
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        QCOMPARE(rewritten.readAll(), original);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
