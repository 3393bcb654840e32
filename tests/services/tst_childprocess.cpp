#include "ChildProcess.h"
#include "Heartbeat.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The shell stands in for the program, so that a child can be made to
// misbehave in each of the ways a damaged file makes a library misbehave.
class TestChildProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("KORVENT_EXECUTABLE", "/bin/sh"); }

    void endsEveryWay_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("errors");
        using S = ChildProcess::Result::Status;
        QTest::addRow("finishes") << u"echo drawing; echo note >&2"_s << int(S::Finished) << 0 << "drawing\n"_ba
                                  << u"note"_s;
        QTest::addRow("reports a failure") << u"printf 'damaged'; exit 3"_s << int(S::Finished)
                                           << ChildProcess::ReportedFailure << "damaged"_ba << QString();
        QTest::addRow("spins for ever") << u"while :; do :; done"_s << int(S::TimedOut) << -1 << QByteArray()
                                        << QString();
        QTest::addRow("killed by a signal") << u"kill -SEGV $$"_s << int(S::Crashed) << -1 << QByteArray() << QString();
        // Millions of warnings: only the last few lines are kept, each cut short.
        QTest::addRow("floods standard error")
            << u"i=0; while [ $i -lt 20000 ]; do echo \"warning: page $i from map doesn't match\"; i=$((i+1)); "
               "done >&2; head -c 1000 /dev/zero | tr '\\0' x >&2; exit 1"_s
            << int(S::Finished) << 1 << QByteArray()
            << u"warning: page 19996 from map doesn't match\nwarning: page 19997 from map doesn't match\n"
               "warning: page 19998 from map doesn't match\nwarning: page 19999 from map doesn't match\n"_s
                + QString(300, u'x');
        QTest::addRow("writes too much") << u"head -c 3000 /dev/zero"_s << int(S::Crashed) << -1 << QByteArray()
                                         << QString();
    }

    void endsEveryWay()
    {
        QFETCH(QString, script);
        QFETCH(int, status);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QFETCH(QString, errors);
        ChildProcess::Limits limits;
        limits.silence = 1500ms;
        limits.maxOutput = 2000;
        const Heartbeat heartbeat;

        const ChildProcess::Result result = ChildProcess::run({ u"-c"_s, script }, limits);

        QCOMPARE(int(result.status), status);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.output, output);
        QCOMPARE(result.errorTail, errors);
        if (status == int(ChildProcess::Result::Status::TimedOut)) {
            QVERIFY(heartbeat.ticks() > 10); // the caller's event loop went on
        }
    }

    // The child's address space is bounded.
    void memoryIsLimited()
    {
        ChildProcess::Limits limits;
        limits.memory = qint64(300) << 20;
        const ChildProcess::Result result = ChildProcess::run({ u"-c"_s, u"ulimit -v"_s }, limits);
        QCOMPARE(result.output.trimmed(), QByteArray::number(300 * 1024));
    }

    // A child that reports progress is not ended for taking long; lines for
    // the caller go to it, the rest stays output, and the caller can end it.
    void progressKeepsItGoing_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("lines");
        QTest::addRow("to the end") << 0 << int(ChildProcess::Result::Status::Finished) << 6;
        QTest::addRow("ended by the caller") << 2 << int(ChildProcess::Result::Status::Stopped) << 2;
    }

    void progressKeepsItGoing()
    {
        QFETCH(int, stopAt);
        QFETCH(int, status);
        QFETCH(int, lines);
        ChildProcess::Limits limits;
        limits.silence = 700ms; // less than the whole run, more than a step
        QList<QByteArray> seen;
        const ChildProcess::Result result = ChildProcess::run(
            { u"-c"_s, u"echo begin; for i in 1 2 3 4 5 6; do sleep 0.3; echo \"step $i\"; done; echo end"_s }, limits,
            "step", [&](const QByteArray &line) {
                seen.append(line);
                return seen.size() != stopAt;
            });
        QCOMPARE(int(result.status), status);
        QCOMPARE(seen.size(), lines);
        QCOMPARE(seen.first(), "step 1"_ba);
        QVERIFY(result.output.startsWith("begin\n"));
    }
};

QTEST_GUILESS_MAIN(TestChildProcess)
#include "tst_childprocess.moc"
