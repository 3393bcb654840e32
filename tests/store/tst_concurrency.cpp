#include "CourseDatabase.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

class TestConcurrency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eightCopiesLoseNoJournalRow();
};

void TestConcurrency::eightCopiesLoseNoJournalRow()
{
    QTemporaryDir dir;
    CourseDatabase::createCourse(dir.path(), u"x"_s);
    const QString db = dir.filePath(u"db1.sqlite"_s);
    const QString writer = QCoreApplication::applicationDirPath() + u"/journal_writer"_s;
    constexpr int copies = 8;
    constexpr int rows = 500;

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < copies; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(writer, { db, u"Ученик %1"_s.arg(i), QString::number(rows) });
        QVERIFY(p->waitForStarted());
        processes.push_back(std::move(p));
    }
    for (auto &p : processes) {
        QVERIFY(p->waitForFinished(240000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    QSqlDatabase check = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
    check.setDatabaseName(db);
    QVERIFY(check.open());
    QSqlQuery q(check);
    QVERIFY(q.exec(u"SELECT count(*), count(DISTINCT \"код\"), count(DISTINCT fio) FROM jurnal"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), copies * rows);
    QCOMPARE(q.value(1).toInt(), copies * rows);
    QCOMPARE(q.value(2).toInt(), copies);
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
