// A run's tool worker with several calls handed to it at once, over a stand-in for the tool's
// batch mode whose answers each call chooses: results come back once per call, in the order of
// the calls; a process that dies, hangs or speaks out of turn fails the call it was on, and the
// calls queued behind it are answered by its replacement; a stop hands back what the process
// had answered, the call it was on and the calls it never began, each for what it is.

#include "core/stamping/ToolWorker.h"

#include <QProcess>
#include <QSignalBlocker>
#include <QTest>

namespace {

// The outcome of one call as "index:what", for comparing whole runs.
QString outcomeOf(int index, const RunAndWaitResult& result) {
    QString what;
    if (result.abandoned)
        what = result.started ? QStringLiteral("abandoned") : QStringLiteral("never-begun");
    else if (!result.workerFault.isEmpty())
        what = QStringLiteral("fault");
    else if (result.crashed)
        what = QStringLiteral("crashed");
    else if (!result.started)
        what = QStringLiteral("not-started");
    else
        what = QStringLiteral("exit-%1").arg(result.exitCode);
    return QStringLiteral("%1:%2").arg(index).arg(what);
}

} // namespace

class TestToolWorker : public QObject {
    Q_OBJECT

private slots:
    void queuedCallsAreAnsweredOnceInOrder_data();
    void queuedCallsAreAnsweredOnceInOrder();
    void stopHandsBackEachCallForWhatItIs();
};

// Each row hands every call to the worker at once; the stand-in acts on the call's first
// argument (answer CODE, die, hang, noise CODE).
void TestToolWorker::queuedCallsAreAnsweredOnceInOrder_data() {
    QTest::addColumn<QList<QStringList>>("calls");
    QTest::addColumn<QStringList>("outcomes");
    const QStringList ok{"answer", "0", "fine"};
    QTest::newRow("answers") << QList<QStringList>{ok, {"answer", "3", "warned"}, ok}
                             << QStringList{"1:exit-0", "2:exit-3", "3:exit-0"};
    QTest::newRow("dies with calls queued behind")
        << QList<QStringList>{ok, {"die"}, ok, ok}
        << QStringList{"1:exit-0", "2:crashed", "3:exit-0", "4:exit-0"};
    QTest::newRow("dies on the first call")
        << QList<QStringList>{{"die"}, ok} << QStringList{"1:crashed", "2:exit-0"};
    QTest::newRow("hangs with a call queued behind")
        << QList<QStringList>{ok, {"hang"}, ok} << QStringList{"1:exit-0", "2:fault", "3:exit-0"};
    QTest::newRow("speaks out of turn")
        << QList<QStringList>{{"noise", "0", "x"}, ok} << QStringList{"1:fault", "2:exit-0"};
}

void TestToolWorker::queuedCallsAreAnsweredOnceInOrder() {
    QFETCH(QList<QStringList>, calls);
    QFETCH(QStringList, outcomes);
    QStringList seen;
    ToolWorker worker(
        QStringLiteral(STANDIN_BATCH_WORKER), 1500,
        [&](int index, const RunAndWaitResult& result) { seen.append(outcomeOf(index, result)); });
    for (int i = 0; i < calls.size(); ++i) {
        QString startError;
        QVERIFY2(worker.submit(i + 1, calls[i], startError), qPrintable(startError));
    }
    QCOMPARE(worker.handedOut(), calls.size());
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), outcomes.size(), 20000);
    QCOMPARE(seen, outcomes);
    QCOMPARE(worker.handedOut(), 0);
    QVERIFY(!worker.current());
}

// Stopped once the process has answered its first call (the answer waits unread): that call
// keeps its result, the one the process was on is abandoned, and the one behind it was never
// begun.
void TestToolWorker::stopHandsBackEachCallForWhatItIs() {
    QStringList delivered;
    ToolWorker worker(QStringLiteral(STANDIN_BATCH_WORKER), 60000,
                      [&](int index, const RunAndWaitResult& result) {
                          delivered.append(outcomeOf(index, result));
                      });
    const QList<QStringList> calls{{"answer", "0", "fine"}, {"hang"}, {"answer", "0", "fine"}};
    for (int i = 0; i < calls.size(); ++i) {
        QString startError;
        QVERIFY2(worker.submit(i + 1, calls[i], startError), qPrintable(startError));
    }
    QVERIFY(worker.process());
    {
        // The first answer is read into the process's buffer without reaching the worker.
        const QSignalBlocker quiet(worker.process());
        QVERIFY(worker.process()->waitForReadyRead(20000));
    }
    QStringList handedBack;
    for (const auto& [index, result] : worker.stop())
        handedBack.append(outcomeOf(index, result));
    QCOMPARE(handedBack, (QStringList{"1:exit-0", "2:abandoned", "3:never-begun"}));
    QVERIFY(delivered.isEmpty());
    QCOMPARE(worker.handedOut(), 0);
    QVERIFY(!worker.process());
}

QTEST_GUILESS_MAIN(TestToolWorker)
#include "tst_toolworker.moc"
