/*
 * Checks how stamp settings become the external tool's argument list (toolArguments) and its
 * one-line display form (toolArgumentText), and that composeStampText turns a date stamp into its
 * text. Each test starts from the Settings helper's record, changes a few fields, then compares
 * either the whole list or a slice of it against the expected arguments. The list is expected in a
 * fixed order: stamp, position, font options, colour, any further options, input, "-o", output.
 * Some tests set the process-wide default locale to German and restore the C locale at the end.
 * One test sets SOURCE_DATE_EPOCH and then unsets it.
 */
#include "core/stamping/StampText.h"
#include "core/stamping/ToolArguments.h"

#include <QDir>
#include <QTest>

namespace {

// Builds the base record every test starts from: a date stamp for 31 August 2021 in Helvetica 36.
// A colour value of 255 is expected on the command line as "1 0 0", so the lowest byte of the
// value is the first colour component. The edge distance is left at the record's default, which
// the position tests expect to be written as "50".
StampSettings Settings(int positionIndex, const QString& positionName) {
    StampSettings settings;
    settings.stampKind = StampKind::Date;
    settings.stampDate = QDate(2021, 8, 31);
    settings.positionIndex = positionIndex;
    settings.positionName = positionName;
    settings.fontName = QStringLiteral("Helvetica");
    settings.fontSize = QStringLiteral("36");
    settings.colorValue = 255;
    return settings;
}

// Turns forward slashes into the platform's separator, so "/in/a.pdf" becomes "\in\a.pdf" on
// Windows. The expected lists then hold the same strings that were passed in.
QString Native(const char* path) {
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

} // namespace

class TestToolArguments : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a position index, the name shown for it, the keyword expected after "-", and
    // whether an offset value follows the keyword.
    void positions_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("offset");
        // Indexes 0 to 7 are edges and corners, and each of them expects the edge distance after
        // its keyword.
        QTest::newRow("Top") << 0 << "Top"
                             << "top" << true;
        QTest::newRow("Top Left") << 1 << "Top Left"
                                  << "topleft" << true;
        QTest::newRow("Top Right") << 2 << "Top Right"
                                   << "topright" << true;
        QTest::newRow("Left") << 3 << "Left"
                              << "left" << true;
        QTest::newRow("Bottom Left") << 4 << "Bottom Left"
                                     << "bottomleft" << true;
        QTest::newRow("Bottom") << 5 << "Bottom"
                                << "bottom" << true;
        QTest::newRow("Bottom Right") << 6 << "Bottom Right"
                                      << "bottomright" << true;
        QTest::newRow("Right") << 7 << "Right"
                               << "right" << true;
        // Indexes 8 to 10 (diagonals and centre) take no offset value.
        QTest::newRow("Diagonal") << 8 << "Diagonal"
                                  << "diagonal" << false;
        // Only blanks go; the hyphen stays.
        QTest::newRow("Reverse-Diagonal") << 9 << "Reverse-Diagonal"
                                          << "reverse-diagonal" << false;
        QTest::newRow("Center") << 10 << "Center"
                                << "center" << false;
        // The keyword comes from the shown name; the offset from the index alone.
        QTest::newRow("blanks around") << 1 << "  Top  Left "
                                       << "topleft" << true;
        // The tab and line break around the name are dropped, just as blanks are.
        QTest::newRow("tab trimmed") << 10 << "\tCenter\n"
                                     << "center" << false;
    }
    void positions() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, keyword);
        QFETCH(bool, offset);
        // The keyword is the shown name in lower case with all whitespace removed, so "  Top  Left
        // " gives "topleft".
        QCOMPARE(positionKeyword(name), keyword);

        const StampSettings settings = Settings(index, name);
        const QStringList arguments =
            toolArguments(QStringLiteral("x"), settings, Native("/in/a.pdf"), Native("/out/a.pdf"));
        // The stamp text is one element of its own, and the keyword is "-" plus the keyword in the
        // same element.
        QStringList expected{QStringLiteral("-add-text"), QStringLiteral("x"),
                             QLatin1Char('-') + keyword};
        // Only the offset rows add the "50"; for the others the font options follow the keyword
        // directly.
        if (offset)
            expected << QStringLiteral("50");
        expected << QStringLiteral("-font") << QStringLiteral("Helvetica")
                 << QStringLiteral("-font-size") << QStringLiteral("36") << QStringLiteral("-color")
                 << QStringLiteral("1 0 0") << Native("/in/a.pdf") << QStringLiteral("-o")
                 << Native("/out/a.pdf");
        QCOMPARE(arguments, expected);

        // In the display line each option group begins with two blanks, and the text and font name
        // sit in double quotes. Only this leading part is compared here.
        const QString middle = QStringLiteral(" -add-text \"x\"  -") + keyword +
                               (offset ? QStringLiteral(" 50") : QString()) +
                               QStringLiteral("  -font \"Helvetica\"");
        const QString line = toolArgumentText(QStringLiteral("x"), settings, Native("/in/a.pdf"),
                                              Native("/out/a.pdf"));
        QVERIFY2(line.startsWith(middle), qPrintable(line));
    }

    // The documented example, character for character, with this system's form of its paths:
    // a date stamp for 31 August 2021 in United States settings, Top Left, Helvetica 36, red.
    void workedExample() {
#ifdef Q_OS_WIN
        // Paths take the platform's own form, because the display line carries them exactly as
        // given.
        const QString tool = QStringLiteral("C:\\Temp\\cpdf.exe");
        const QString input = QStringLiteral("C:\\in\\a.pdf");
        const QString output = QStringLiteral("C:\\out\\a_Stamped.pdf");
#else
        const QString tool = QStringLiteral("/tmp/cpdf");
        const QString input = QStringLiteral("/in/a.pdf");
        const QString output = QStringLiteral("/out/a_Stamped.pdf");
#endif
        const StampSettings settings = Settings(1, QStringLiteral("Top Left"));
        // Formats the stamp date with the US locale's short date, so 2021-08-31 becomes
        // "8/31/2021".
        const StampTextResult text =
            composeStampText(settings, input, QLocale(QStringLiteral("en_US")));
        // On failure the result's error text is printed, so a failed date lookup shows its cause.
        QVERIFY2(text.ok, qPrintable(text.error));
        QCOMPARE(text.text, QStringLiteral("8/31/2021"));

        // The display line starts with its own blank, so one blank after the quoted tool path
        // gives two blanks before "-add-text".
        const QString line = QLatin1Char('"') + tool + QStringLiteral("\" ") +
                             toolArgumentText(text.text, settings, input, output);
        // The path is quoted before the input but not after "-o". The output path is quoted on its
        // own.
        const QString expected =
            QLatin1Char('"') + tool +
            QStringLiteral("\"  -add-text \"8/31/2021\"  -topleft 50  -font "
                           "\"Helvetica\"  -font-size 36  -color \"1 0 0\" \"") +
            input + QStringLiteral("\" -o \"") + output + QLatin1Char('"');
        QCOMPARE(line, expected);
        QCOMPARE(toolArguments(text.text, settings, input, output),
                 QStringList({"-add-text", "8/31/2021", "-topleft", "50", "-font", "Helvetica",
                              "-font-size", "36", "-color", "1 0 0", input, "-o", output}));

        // Center takes no offset, so "-center" is followed directly by the two blanks before
        // "-font".
        const QString centred =
            toolArgumentText(text.text, Settings(10, QStringLiteral("Center")), input, output);
        QVERIFY2(centred.startsWith(QStringLiteral(
                     " -add-text \"8/31/2021\"  -center  -font \"Helvetica\"  -font-size 36  ")),
                 qPrintable(centred));
    }

    // Every value reaches the tool as one argument exactly as it is: no quoting, no splitting,
    // no trimming. The display line carries it unescaped between its quotes.
    void valuesStayOneArgumentUnchanged_data() {
        // Rows give the values passed through: text, font name, font size, input and output paths.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        const QString in = Native("/in/a.pdf");
        const QString out = Native("/out/a_Stamped.pdf");
        // The quotes and the "-o" inside the text must stay inside the single text element; they
        // must not start a new option.
        QTest::newRow("double quote in text") << "say \"hi\" -o /etc/x"
                                              << "Courier"
                                              << "36" << in << out;
        QTest::newRow("lone double quote") << "\""
                                           << "Courier"
                                           << "36" << in << out;
        QTest::newRow("blanks at the ends") << "  Draft  "
                                            << "Courier"
                                            << "36" << in << out;
        QTest::newRow("line break") << "Line one\nLine two"
                                    << "Courier"
                                    << "36" << in << out;
        QTest::newRow("empty text") << ""
                                    << "Courier"
                                    << "36" << in << out;
        QTest::newRow("text like an option") << "-o"
                                             << "Courier"
                                             << "36" << in << out;
        QTest::newRow("tool codes") << "Page %Page of %EndPage, 100%"
                                    << "Courier"
                                    << "36" << in << out;
        QTest::newRow("shell characters") << "$(rm -rf ~); `id` | & ; *"
                                          << "Courier"
                                          << "36" << in << out;
        // The font size is passed on as written, even when it is not a number or lies outside the
        // usual sizes.
        QTest::newRow("size not a number") << "x"
                                           << "Courier"
                                           << "big" << in << out;
        QTest::newRow("size above the list") << "x"
                                             << "Courier"
                                             << "100" << in << out;
        QTest::newRow("quote in font name") << "x"
                                            << "Cou\"rier"
                                            << "36" << in << out;
        // Blanks and quotes in the paths must not split them into several arguments.
        QTest::newRow("paths with blanks and quotes")
            << "x"
            << "Courier"
            << "36" << Native("/my docs/a \"b\" c.pdf") << Native("/my out/a \"b\" c_Stamped.pdf");
        QTest::newRow("non-Latin path")
            << "Größe"
            << "Courier"
            << "36" << Native("/Ελλάδα/中文.pdf") << Native("/Ελλάδα/中文_Stamped.pdf");
    }
    void valuesStayOneArgumentUnchanged() {
        QFETCH(QString, text);
        QFETCH(QString, font);
        QFETCH(QString, size);
        QFETCH(QString, input);
        QFETCH(QString, output);
        // Diagonal adds no offset value, so every row shares the same fixed shape of expected
        // list.
        StampSettings settings = Settings(8, QStringLiteral("Diagonal"));
        settings.fontName = font;
        settings.fontSize = size;
        const QStringList arguments = toolArguments(text, settings, input, output);
        QCOMPARE(arguments,
                 QStringList({"-add-text", text, "-diagonal", "-font", font, "-font-size", size,
                              "-color", "1 0 0", input, "-o", output}));
        // Values go between the quotes without escaping, so a quote in the text shows up in the
        // line as it is.
        QCOMPARE(toolArgumentText(text, settings, input, output),
                 QStringLiteral(" -add-text \"") + text +
                     QStringLiteral("\"  -diagonal  -font \"") + font +
                     QStringLiteral("\"  -font-size ") + size +
                     QStringLiteral("  -color \"1 0 0\" \"") + input + QStringLiteral("\" -o \"") +
                     output + QLatin1Char('"'));
    }

    // The reproducible-builds convention reaches the tool: with SOURCE_DATE_EPOCH set the
    // document ID is derived, not random; without it the arguments are as they always were.
    void sourceDateEpochAsksForADerivedId() {
        const StampSettings settings = Settings(10, QStringLiteral("Center"));
        // Clears any value inherited from the environment, so the first check sees the variable
        // unset.
        qunsetenv("SOURCE_DATE_EPOCH");
        QVERIFY(!toolArguments(QStringLiteral("x"), settings, Native("/a.pdf"), Native("/b.pdf"))
                     .contains(QStringLiteral("-id-from-input")));
        // Any value switches on the option; this one is a plain number of seconds.
        qputenv("SOURCE_DATE_EPOCH", "1700000000");
        const QStringList arguments =
            toolArguments(QStringLiteral("x"), settings, Native("/a.pdf"), Native("/b.pdf"));
        // Unset before the checks, since a failing QVERIFY returns at once and would otherwise
        // leave the variable set for later tests.
        qunsetenv("SOURCE_DATE_EPOCH");
        QVERIFY(arguments.contains(QStringLiteral("-id-from-input")));
        // The added option does not move the output path from the end of the list.
        QCOMPARE(arguments.last(), Native("/b.pdf"));
    }

    void colourFollowsTheValue_data() {
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QString>("color");
        // 8421504 is 0x808080, so each component is 128/255, written to three decimals as 0.502.
        QTest::newRow("grey") << 8421504 << "0.502 0.502 0.502";
        // 900928 is 0x0DBF40: the low byte 64 gives 64/255 = 0.251 first, then 191/255 = 0.749,
        // then 13/255 = 0.051.
        QTest::newRow("mixed") << 900928 << "0.251 0.749 0.051";
        // Zero components are written as "0", with no trailing decimals.
        QTest::newRow("black") << 0 << "0 0 0";
    }
    void colourFollowsTheValue() {
        QFETCH(qint32, value);
        QFETCH(QString, color);
        // A locale with a decimal comma; the expected dots show that the colour ignores the
        // default locale.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); // a decimal comma
        StampSettings settings = Settings(10, QStringLiteral("Center"));
        settings.colorValue = value;
        const QStringList arguments =
            toolArguments(QStringLiteral("x"), settings, Native("/a.pdf"), Native("/b.pdf"));
        // The colour string is the single element right after "-color".
        QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("-color")) + 1), color);
        QVERIFY(toolArgumentText(QStringLiteral("x"), settings, Native("/a.pdf"), Native("/b.pdf"))
                    .contains(QStringLiteral(" -color \"") + color + QStringLiteral("\" ")));
        // Restores the C locale so later tests format numbers without the German default.
        QLocale::setDefault(QLocale::c());
    }

    // Options beyond the window's controls reach the tool before the input, each only when it
    // differs from its default; a default record keeps the arguments the window always passed.
    void moreOptionsReachTheTool_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        // An empty change keeps every default, so nothing lies between the colour and the input.
        QTest::newRow("defaults add nothing") << "x"
                                              << "" << QStringList();
        QTest::newRow("pages") << "x"
                               << "pages" << QStringList{"-pages", "1,3-5,8-"};
        QTest::newRow("opacity") << "x"
                                 << "opacity" << QStringList{"-opacity", "0.35"};
        QTest::newRow("angle") << "x"
                               << "angle" << QStringList{"-rotate", "-12.5"};
        // The row expects an explicit zero angle to be written as "-rotate 0", not dropped.
        QTest::newRow("angle zero is still given") << "x"
                                                   << "angle0" << QStringList{"-rotate", "0"};
        QTest::newRow("underneath") << "x"
                                    << "underneath" << QStringList{"-underneath"};
        // The Bates options appear only when the text holds %Bates; with a digit count of 6,
        // "-bates-digits 6" follows "-bates 41".
        QTest::newRow("Bates number in the text")
            << "ABC%Bates"
            << "bates" << QStringList{"-bates", "41", "-bates-digits", "6"};
        // The same Bates settings add nothing when the text has no %Bates.
        QTest::newRow("Bates settings without %Bates") << "ABC"
                                                       << "bates" << QStringList();
        QTest::newRow("Bates without padding") << "%Bates"
                                               << "bates-no-digits" << QStringList{"-bates", "41"};
    }
    void moreOptionsReachTheTool() {
        QFETCH(QString, text);
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); // numbers keep a decimal point
        StampSettings settings = Settings(10, QStringLiteral("Center"));
        if (change == "pages")
            settings.pages = QStringLiteral("1,3-5,8-");
        if (change == "opacity")
            settings.opacityPercent = 35;
        if (change == "angle")
            settings.angle = -12.5;
        if (change == "angle0")
            settings.angle = 0.0;
        if (change == "underneath")
            settings.underneath = true;
        if (change.startsWith("bates")) {
            settings.batesStart = 41;
            // "bates" asks for six digits; "bates-no-digits" sets 0, and the row expects no
            // "-bates-digits".
            settings.batesDigits = change == "bates" ? 6 : 0;
        }
        const QStringList arguments =
            toolArguments(text, settings, Native("/a.pdf"), Native("/b.pdf"));
        // The slice starts two past "-color", skipping its value. With defaults, "-color" is at 7
        // and the input at 9, so the slice is empty.
        const qsizetype afterColour = arguments.indexOf(QStringLiteral("-color")) + 2;
        const qsizetype input = arguments.indexOf(Native("/a.pdf"));
        QCOMPARE(arguments.mid(afterColour, input - afterColour), expected);
        const QString line = toolArgumentText(text, settings, Native("/a.pdf"), Native("/b.pdf"));
        // The line is checked only for each argument's presence, not for its place or quoting.
        for (const QString& argument : expected)
            QVERIFY2(line.contains(argument), qPrintable(line));
        QLocale::setDefault(QLocale::c());
    }

    // A picture takes the text's place, with its size where it is not its own and none of the
    // text's font options; a stamp file follows the stamp's options.
    void picturesAndStampFiles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("stamp");
        const QString logo = Native("/logo.png");
        // Top Left with the default distance; a picture keeps the text's position options.
        const QStringList position{"-topleft", "50"};
        QTest::newRow("picture at its own size")
            << "x"
            << "own" << QStringList{"-add-image", logo} + position;
        QTest::newRow("picture scaled")
            << "x"
            << "scale" << QStringList{"-add-image", logo, "-scale", "0.5"} + position;
        QTest::newRow("picture by width")
            << "x"
            << "width" << QStringList{"-add-image", logo, "-width", "141.7322835"} + position;
        QTest::newRow("picture by height")
            << "x"
            << "height" << QStringList{"-add-image", logo, "-height", "20"} + position;
        // The page of a PDF picture comes before its size option.
        QTest::newRow("second page of a PDF, scaled")
            << "x"
            << "pdf page"
            << QStringList{"-add-image", logo, "-stamp-page", "2", "-scale", "0.5"} + position;
        // With a picture the Bates options are left out, even though the text holds %Bates.
        QTest::newRow("picture with Bates settings")
            << "A%Bates"
            << "bates" << QStringList{"-add-image", logo} + position;
        // The stamp file comes after the colour and before the input.
        QTest::newRow("text and a stamp file")
            << "x"
            << "stamps"
            << QStringList{"-add-text", "x"} + position +
                   QStringList{"-font",  "Helvetica", "-font-size", "36",
                               "-color", "1 0 0",     "-stamps",    Native("/list.stamps")};
        QTest::newRow("picture and a stamp file")
            << "x"
            << "picture and stamps"
            << QStringList{"-add-image", logo} + position +
                   QStringList{"-stamps", Native("/list.stamps")};
    }
    void picturesAndStampFiles() {
        QFETCH(QString, text);
        QFETCH(QString, change);
        QFETCH(QStringList, stamp);
        QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); // numbers keep a decimal point
        StampSettings settings = Settings(1, QStringLiteral("Top Left"));
        // Every row except the text-only stamp-file row stamps the picture.
        if (change != "stamps")
            settings.imageFile = Native("/logo.png");
        if (change == "scale") {
            settings.imageSizing = ImageSizing::Scale;
            settings.imageSize = 0.5;
        } else if (change == "width") {
            settings.imageSizing = ImageSizing::Width;
            // Converts 50 mm to points at 72 points per 25.4 mm.
            settings.imageSize = 50 * 72 / 25.4;
        } else if (change == "height") {
            settings.imageSizing = ImageSizing::Height;
            settings.imageSize = 20;
        } else if (change == "pdf page") {
            settings.imagePage = 2;
            settings.imageSizing = ImageSizing::Scale;
            settings.imageSize = 0.5;
        } else if (change == "bates") {
            settings.batesStart = 41;
            settings.batesDigits = 6;
        }
        if (change.contains("stamps"))
            settings.stampsFile = Native("/list.stamps");
        const QStringList arguments =
            toolArguments(text, settings, Native("/a.pdf"), Native("/b.pdf"));
        const QStringList files{Native("/a.pdf"), QStringLiteral("-o"), Native("/b.pdf")};
        // The whole list is compared, so no font or colour option may come with a picture.
        QCOMPARE(arguments, stamp + files);
        const QString line = toolArgumentText(text, settings, Native("/a.pdf"), Native("/b.pdf"));
        for (const QString& argument : stamp)
            QVERIFY2(line.contains(argument), qPrintable(line));
        // Picture rows must have no font option in the display line either.
        if (!settings.imageFile.isEmpty())
            QVERIFY2(!line.contains("-font"), qPrintable(line));
        QLocale::setDefault(QLocale::c());
    }

    void edgeDistanceIsTheOffset_data() {
        QTest::addColumn<double>("distance");
        QTest::addColumn<QString>("offset");
        QTest::newRow("default") << 50.0 << "50";
        // 10 mm in points; the offset keeps ten significant digits, giving "28.34645669".
        QTest::newRow("10 mm in points") << 28.3464566929 << "28.34645669";
        // A zero distance is still written after the keyword, as "0".
        QTest::newRow("at the edge") << 0.0 << "0";
    }
    void edgeDistanceIsTheOffset() {
        QFETCH(double, distance);
        QFETCH(QString, offset);
        StampSettings settings = Settings(1, QStringLiteral("Top Left"));
        settings.edgeDistance = distance;
        const QStringList arguments =
            toolArguments(QStringLiteral("x"), settings, Native("/a.pdf"), Native("/b.pdf"));
        // Elements 2 and 3 follow "-add-text" and its text: the keyword and the offset.
        QCOMPARE(arguments.mid(2, 2), (QStringList{QStringLiteral("-topleft"), offset}));
    }
};

// Runs every private slot without a GUI application object.
QTEST_GUILESS_MAIN(TestToolArguments)
#include "tst_toolarguments.moc"
