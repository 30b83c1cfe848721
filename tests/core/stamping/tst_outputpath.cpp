/*
 * Tests stampedOutputPath, which makes the stamped file's path from a source path and the output
 * mode and folder of a StampSettings. The name is the source name up to its last dot, then
 * "_Stamped", then the extension with its case kept, placed either beside the source or in the
 * chosen folder. When no path can be made the result is empty. The shared rows are written with
 * forward slashes and turned into native separators for input, folder and expected alike. Windows
 * adds drive, share and slash rows, and other systems check that a backslash stays part of a name.
 */
#include "core/stamping/OutputPath.h"

#include <QDir>
#include <QTest>

class TestOutputPath : public QObject {
    Q_OBJECT
private slots:
    void outputPath_data() {
        QTest::addColumn<bool>("besideSource");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Paths with slashes here are turned into this system's form below.
        QTest::newRow("chosen folder") << false << "/out"
                                       << "/in/a.pdf"
                                       << "/out/a_Stamped.pdf";
        // A separator ending the chosen folder is not doubled.
        QTest::newRow("chosen folder with separator") << false << "/out/"
                                                      << "/in/a.pdf"
                                                      << "/out/a_Stamped.pdf";
        // Only the last dot splits the name: "report.final.pdf" keeps "report.final" and inserts
        // "_Stamped" before ".pdf".
        QTest::newRow("beside source") << true << ""
                                       << "/pdf/report.final.pdf"
                                       << "/pdf/report.final_Stamped.pdf";
        QTest::newRow("chosen, everything before the last dot kept")
            << false << "/out"
            << "/pdf/report.final.pdf"
            << "/out/report.final_Stamped.pdf";
        QTest::newRow("a.b.pdf") << true << ""
                                 << "/in/a.b.pdf"
                                 << "/in/a.b_Stamped.pdf";
        // The extension keeps its case, so ".PDF" stays upper case.
        QTest::newRow("extension case kept") << true << ""
                                             << "/in/A.PDF"
                                             << "/in/A_Stamped.PDF";
        // The root as chosen folder gives "/report.final_Stamped.pdf", not a doubled separator.
        QTest::newRow("chosen root folder") << false << "/"
                                            << "/pdf/report.final.pdf"
                                            << "/report.final_Stamped.pdf";
        QTest::newRow("source in the root") << true << ""
                                            << "/report.final.pdf"
                                            << "/report.final_Stamped.pdf";
        // Names without an extension get no trailing dot; a folder's dot never counts.
        QTest::newRow("no extension beside source") << true << ""
                                                    << "/in/noext"
                                                    << "/in/noext_Stamped";
        QTest::newRow("no extension, chosen") << false << "/out"
                                              << "/in/noext"
                                              << "/out/noext_Stamped";
        QTest::newRow("dot only in folder") << true << ""
                                            << "/in.d/noext"
                                            << "/in.d/noext_Stamped";
        QTest::newRow("dot only in folder, chosen") << false << "/out"
                                                    << "/in.d/noext"
                                                    << "/out/noext_Stamped";
        // A name that starts with its only dot is treated as having no extension, so the suffix
        // goes at the end of the whole name.
        QTest::newRow("dot-file") << true << ""
                                  << "/home/u/.profile"
                                  << "/home/u/.profile_Stamped";
        // Beside the source, the folder text is not used at all, even when it is not empty.
        QTest::newRow("folder text ignored beside source") << true << "/does/not/matter"
                                                           << "/in/a.pdf"
                                                           << "/in/a_Stamped.pdf";
        // Characters outside ASCII pass through unchanged in both the folder and the name.
        QTest::newRow("non-Latin") << false << "/Ausgabe Größe"
                                   << "/Ελλάδα/中文 файл.pdf"
                                   << "/Ausgabe Größe/中文 файл_Stamped.pdf";
        // A bare name with no folder gives a bare name beside it.
        QTest::newRow("name alone beside source") << true << ""
                                                  << "a.pdf"
                                                  << "a_Stamped.pdf";
        // No output path can be made.
        QTest::newRow("no chosen folder") << false << ""
                                          << "/in/a.pdf"
                                          << "";
        // A path ending in a separator names no file, so no output path results.
        QTest::newRow("input names no file") << true << ""
                                             << "/in/"
                                             << "";
    }
    void outputPath() {
        QFETCH(bool, besideSource);
        QFETCH(QString, folder);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        StampSettings settings;
        settings.outputMode = besideSource ? OutputMode::SourceFolder : OutputMode::ChosenFolder;
        // The folder is converted too, so the chosen-folder rows match on every system.
        settings.outputFolder = QDir::toNativeSeparators(folder);
        // An expected empty text stays empty after conversion, so the failure rows compare as they
        // are.
        QCOMPARE(stampedOutputPath(QDir::toNativeSeparators(input), settings),
                 QDir::toNativeSeparators(expected));
    }

#ifdef Q_OS_WIN
    void windowsPaths_data() {
        QTest::addColumn<bool>("besideSource");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside source") << true << ""
                                       << "C:\\in\\a.pdf"
                                       << "C:\\in\\a_Stamped.pdf";
        // A drive root as the chosen folder gives "D:\a_Stamped.pdf", with a single separator.
        QTest::newRow("drive root") << false << "D:\\"
                                    << "C:\\in\\a.pdf"
                                    << "D:\\a_Stamped.pdf";
        QTest::newRow("source in a drive root") << true << ""
                                                << "C:\\report.final.pdf"
                                                << "C:\\report.final_Stamped.pdf";
        // A network share path keeps its two leading backslashes.
        QTest::newRow("network share") << true << ""
                                       << "\\\\srv\\docs\\a.pdf"
                                       << "\\\\srv\\docs\\a_Stamped.pdf";
        // Forward slashes in the source still give a result with native backslashes.
        QTest::newRow("forward slashes") << true << ""
                                         << "C:/in/a.pdf"
                                         << "C:\\in\\a_Stamped.pdf";
    }
    void windowsPaths() {
        QFETCH(bool, besideSource);
        QFETCH(QString, folder);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        StampSettings settings;
        settings.outputMode = besideSource ? OutputMode::SourceFolder : OutputMode::ChosenFolder;
        // The Windows rows are used as written, without conversion, so the slash row can test the
        // mixed form.
        settings.outputFolder = folder;
        QCOMPARE(stampedOutputPath(input, settings), expected);
    }
#else
    // A backslash is an ordinary character of a name here.
    void backslashInName() {
        // Only the source folder is used here, so no chosen folder needs to be set.
        StampSettings settings;
        settings.outputMode = OutputMode::SourceFolder;
        QCOMPARE(stampedOutputPath(QStringLiteral("/in/x\\y.pdf"), settings),
                 QStringLiteral("/in/x\\y_Stamped.pdf"));
    }
#endif
};

QTEST_GUILESS_MAIN(TestOutputPath)
#include "tst_outputpath.moc"
