// The save/restore counter, called directly: which bytes count as q and Q operators, when the
// count cannot be trusted, and that the result does not depend on how the decoded content is
// cut into chunks.

#include "SaveDepth.h"

#include <QTest>

namespace {

// The counter's result for the content fed in chunks of the given size; "unsure" when it
// gives none.
QString count(const QByteArray& content, qsizetype chunk) {
    cpdf::SaveDepthCounter counter;
    for (qsizetype at = 0; at < content.size(); at += chunk) {
        const QByteArray part = content.mid(at, chunk);
        counter.write(reinterpret_cast<const unsigned char*>(part.constData()),
                      static_cast<size_t>(part.size()));
    }
    counter.finish();
    const std::optional<cpdf::SaveDepth> depth = counter.result();
    return depth ? QString("lowest %1, final %2").arg(depth->lowest).arg(depth->final)
                 : QString("unsure");
}

} // namespace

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
        QTest::newRow("restore without save")
            << QByteArray("Q 2 0 0 2 0 0 cm q") << "lowest -1, final 0";
        QTest::newRow("last byte is an operator") << QByteArray("q\nQ\nQ") << "lowest -1, final -1";
        QTest::newRow("longer words starting with q or Q")
            << QByteArray("qq QQ q1 Qx 1q /Q /q") << "lowest 0, final 0";
        QTest::newRow("literal strings with nesting and escapes")
            << QByteArray("(q (Q) \\) Q \\\\) q (\\(Q) (\\\\) Q") << "lowest 0, final 0";
        QTest::newRow("hex strings and dictionaries")
            << QByteArray("<71 51> Tj /P <</Q 1 /q <51>>> BDC q EMC") << "lowest 0, final 1";
        QTest::newRow("arrays") << QByteArray("[Q (q) q] TJ") << "lowest 0, final 0";
        QTest::newRow("comments to the end of the line")
            << QByteArray("% q q\rQ % q\nq % Q") << "lowest -1, final 0";
        QTest::newRow("inline image data")
            << QByteArray("q BI /W 4 /H 2 /BPC 8 /CS /G /F [/AHx] ID Q q\nE EIQ xEI Q\nEI\tQ Q")
            << "lowest -1, final -1";
        QTest::newRow("inline image ending the content")
            << QByteArray("BI /W 1 /H 1 /BPC 8 /CS /G ID Q\nEI") << "lowest 0, final 0";
        QTest::newRow("inline image data right after ID")
            << QByteArray("q BI /W 1 /H 1 ID\nEI Q") << "lowest 0, final 0";
        QTest::newRow("unterminated string") << QByteArray("q (Q") << "unsure";
        QTest::newRow("unterminated hex string") << QByteArray("q <51") << "unsure";
        QTest::newRow("unterminated inline image")
            << QByteArray("q BI /W 1 /H 1 ID Q EIQ") << "unsure";
        QTest::newRow("inline image without data") << QByteArray("q BI /W 1 /H 1") << "unsure";
        QTest::newRow("unclosed dictionary") << QByteArray("/P <</Q 1 BDC q") << "unsure";
        QTest::newRow("unclosed array") << QByteArray("[(a) Q") << "unsure";
    }
    void counts() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QCOMPARE(count(content, std::max<qsizetype>(content.size(), 1)), expected);
        // Every cut between chunks gives the same answer.
        QCOMPARE(count(content, 1), expected);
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
        cpdf::SaveDepth both =
            cpdf::SaveDepth{firstLowest, firstFinal}.then({nextLowest, nextFinal});
        QCOMPARE(both.lowest, lowest);
        QCOMPARE(both.final, final);
    }
};

QTEST_GUILESS_MAIN(TestSaveDepth)
#include "tst_savedepth.moc"
