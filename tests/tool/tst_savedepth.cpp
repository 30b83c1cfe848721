// The save/restore counter, called directly: which bytes count as q and Q operators, when the
// content is broken (it ends inside a construct, or an operator lacks operands), and that the
// result does not depend on how the decoded content is cut into chunks or streams.

#include "SaveDepth.h"

#include <QTest>

namespace {

// Feeds the content in slices of `chunk` bytes, the last one shorter when the size is not a
// multiple (7 bytes in chunks of 3 go in as 3, 3 and 1). finish() comes after the last write and
// before result() is read. Empty content skips the loop and only calls finish().
cpdf::SaveDepth depthOf(const QByteArray& content, qsizetype chunk) {
    cpdf::SaveDepthCounter counter;
    for (qsizetype at = 0; at < content.size(); at += chunk) {
        const QByteArray part = content.mid(at, chunk);
        // write() takes unsigned bytes and a size_t length, so the QByteArray's char data and
        // qsizetype size are cast.
        counter.write(reinterpret_cast<const unsigned char*>(part.constData()),
                      static_cast<size_t>(part.size()));
    }
    counter.finish();
    return counter.result().value();
}

QString describe(const cpdf::SaveDepth& depth) {
    // endsOpen is tested before isBroken(), so a result that is both open at the end and short of
    // operands is reported as "ends open".
    if (depth.endsOpen) {
        return "ends open";
    }
    if (depth.isBroken()) {
        return "operator short";
    }
    return QString("lowest %1, final %2").arg(depth.lowest).arg(depth.final);
}

// The counter's result for the content fed in chunks of the given size.
QString count(const QByteArray& content, qsizetype chunk) {
    return describe(depthOf(content, chunk));
}

} // namespace

// Each data row runs through counts() under several chunk sizes; the stream rows build SaveDepth
// values by hand and combine them with then().
class TestSaveDepth : public QObject {
    Q_OBJECT

private slots:
    void counts_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << "lowest 0, final 0";
        QTest::newRow("balanced") << QByteArray("q 1 0 0 1 5 5 cm q Q Q") << "lowest 0, final 0";
        QTest::newRow("operators without white space")
            << QByteArray("q[(a)]TJ Q/F1 12 Tf q<41>Tj") << "lowest 0, final 1";
        QTest::newRow("save never restored")
            << QByteArray("2 0 0 2 0 0 cm q") << "lowest 0, final 1";
        // Q drops the depth to -1 before anything is saved, and the later q brings it back to 0:
        // lowest -1, final 0.
        QTest::newRow("restore without save")
            << QByteArray("Q 2 0 0 2 0 0 cm q") << "lowest -1, final 0";
        // Depths run 1, 0, -1. The final Q has no delimiter after it, so it is counted only if
        // finish() takes a pending word as complete.
        QTest::newRow("last byte is an operator") << QByteArray("q\nQ\nQ") << "lowest -1, final -1";
        QTest::newRow("longer words starting with q or Q")
            << QByteArray("qq QQ q1 Qx 1q /Q /q") << "lowest 0, final 0";
        QTest::newRow("literal strings with nesting and escapes")
            << QByteArray("(q (Q) \\) Q \\\\) q (\\(Q) (\\\\) Q") << "lowest 0, final 0";
        QTest::newRow("hex strings and dictionaries")
            << QByteArray("<71 51> Tj /P <</Q 1 /q <51>>> BDC q EMC") << "lowest 0, final 1";
        QTest::newRow("arrays") << QByteArray("[Q (q) q] TJ") << "lowest 0, final 0";
        // The CR ends the first comment, so that Q counts (-1). The q after the LF brings the
        // depth back to 0, and the last % hides its Q.
        QTest::newRow("comments to the end of the line")
            << QByteArray("% q q\rQ % q\nq % Q") << "lowest -1, final 0";
        // Between ID and an EI with white space on both sides, the bytes are image data: EIQ and
        // xEI do not end it. After the real EI, q opens one level and the following Q Q closes it
        // and one more, so the depth runs 1, 0, -1.
        QTest::newRow("inline image data")
            << QByteArray("q BI /W 4 /H 2 /BPC 8 /CS /G /F [/AHx] ID Q q\nE EIQ xEI Q\nEI\tQ Q")
            << "lowest -1, final -1";
        QTest::newRow("inline image ending the content")
            << QByteArray("BI /W 1 /H 1 /BPC 8 /CS /G ID Q\nEI") << "lowest 0, final 0";
        QTest::newRow("inline image data right after ID")
            << QByteArray("q BI /W 1 /H 1 ID\nEI Q") << "lowest 0, final 0";
        QTest::newRow("unterminated string") << QByteArray("q (Q") << "ends open";
        QTest::newRow("unterminated hex string") << QByteArray("q <51") << "ends open";
        QTest::newRow("unterminated inline image")
            << QByteArray("q BI /W 1 /H 1 ID Q EIQ") << "ends open";
        QTest::newRow("inline image without data") << QByteArray("q BI /W 1 /H 1") << "ends open";
        QTest::newRow("unclosed dictionary") << QByteArray("/P <</Q 1 BDC q") << "ends open";
        QTest::newRow("unclosed array") << QByteArray("[(a) Q") << "ends open";
        // Operands: each kind counts once, whatever it holds; too few stop a viewer.
        QTest::newRow("operands of every kind")
            << QByteArray("/P <</MCID 0>> BDC [(a) 5 (b)] 0 d (x) Tj <41> Tj /F1 12.5 Tf "
                          "true null false 1 -2 +.5 re EMC")
            << "lowest 0, final 0";
        QTest::newRow("more operands than taken")
            << QByteArray("1 2 3 4 5 6 7 g q") << "lowest 0, final 1";
        // cm takes six operands and gets three here, so the whole content reports "operator short"
        // even though its saves balance.
        QTest::newRow("operator short in the middle")
            << QByteArray("q 1 0 0 cm 0 0 9 9 re f Q") << "operator short";
        QTest::newRow("operator short at the end")
            << QByteArray("q Q 5 w /F1 Tf") << "operator short";
        QTest::newRow("operator short at the start")
            << QByteArray("0 0 1 RG q Q rg") << "operator short";
        QTest::newRow("first operator short") << QByteArray("12 Tf q Q") << "operator short";
        QTest::newRow("long words are operators")
            << QByteArray("1 2 unknownoperator re") << "operator short";
        // /W 1, /H 1 and /BPC 8 belong to the image dictionary, so re finds no operands of its
        // own.
        QTest::newRow("operands in an inline image dictionary do not count")
            << QByteArray("BI /W 1 /H 1 /BPC 8 ID\nx EI re") << "operator short";
        QTest::newRow("operators of any operand count")
            << QByteArray("0.5 sc 1 0 0 0 /P1 scn SC BX abc 1 2 3 4 5 6 7 8 9 EX n")
            << "lowest 0, final 0";
    }
    void counts() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // The chunk is at least 1. With a step of 0 the loop in depthOf would never advance on
        // non-empty content.
        QCOMPARE(count(content, std::max<qsizetype>(content.size(), 1)), expected);
        // Every cut between chunks gives the same answer.
        QCOMPARE(count(content, 1), expected);
        // Chunks of 1, 2 and 3 bytes put a cut inside each multi-byte token: operators, numbers,
        // strings, << and >>, EI.
        QCOMPARE(count(content, 2), expected);
        QCOMPARE(count(content, 3), expected);
    }

    void countsOfStreamsInSequence_data() {
        QTest::addColumn<int>("firstLowest");
        QTest::addColumn<int>("firstFinal");
        QTest::addColumn<int>("nextLowest");
        QTest::addColumn<int>("nextFinal");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("final");
        // The expected values follow from lowest = min(first.lowest, first.final + next.lowest)
        // and final = first.final + next.final. Here min(0, 2 - 1) = 0 and 2 - 1 = 1. The next row
        // gives min(0, 1 - 3) = -2 and 1 - 2 = -1.
        QTest::newRow("opened, then closed") << 0 << 2 << -1 << -1 << 0 << 1;
        QTest::newRow("closing more than opened") << 0 << 1 << -3 << -2 << -2 << -1;
        QTest::newRow("low first") << -2 << 0 << 0 << 1 << -2 << 1;
    }
    void countsOfStreamsInSequence() {
        QFETCH(int, firstLowest);
        QFETCH(int, firstFinal);
        QFETCH(int, nextLowest);
        QFETCH(int, nextFinal);
        QFETCH(int, lowest);
        QFETCH(int, final);
        // Only lowest and final are set. Every other field keeps its default, so these rows are
        // neither open nor short.
        cpdf::SaveDepth first, next;
        first.lowest = firstLowest;
        first.final = firstFinal;
        next.lowest = nextLowest;
        next.final = nextFinal;
        const cpdf::SaveDepth both = first.then(next);
        QCOMPARE(both.lowest, lowest);
        QCOMPARE(both.final, final);
    }

    // Streams of a page are read as one: an operator may take operands from the stream
    // before it, so the answer is the same wherever the content is cut into streams.
    void operandsAcrossStreams_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("fine") << QByteArray("q 1 0 0 1 5 5 cm 0 0 1 rg 0 0 9 9 re f Q");
        QTest::newRow("short in the middle") << QByteArray("q 1 0 0 1 5 cm 0 0 9 9 re f Q");
        QTest::newRow("short first") << QByteArray("0 1 rg q Q");
        QTest::newRow("ends open") << QByteArray("q (text Q");
        QTest::newRow("operands only") << QByteArray("1 2 3");
    }
    void operandsAcrossStreams() {
        QFETCH(QByteArray, content);
        const QString whole = count(content, std::max<qsizetype>(content.size(), 1));
        // The split is on single spaces, so each piece is one token, and the rows' contents use
        // exactly one space between tokens.
        const QList<QByteArray> words = content.split(' ');
        // Every cut between words, and one stream per word.
        for (qsizetype cut = 1; cut < words.size(); ++cut) {
            // Both halves are fed byte by byte. In "short in the middle", a cut after the 5 leaves
            // cm's five operands in the first stream, and the combined result must still report
            // them as too few.
            const cpdf::SaveDepth both =
                depthOf(words.mid(0, cut).join(' '), 1).then(depthOf(words.mid(cut).join(' '), 1));
            QCOMPARE(describe(both), whole);
        }
        // Combining one stream per word makes every operator take all of its operands from earlier
        // streams.
        cpdf::SaveDepth each = depthOf(words.first(), 1);
        for (qsizetype i = 1; i < words.size(); ++i) {
            each = each.then(depthOf(words[i], 1));
        }
        QCOMPARE(describe(each), whole);
    }
};

// Runs the test without a GUI application object, since none of the checks need one.
QTEST_GUILESS_MAIN(TestSaveDepth)
#include "tst_savedepth.moc"
