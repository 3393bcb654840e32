#include "PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newCourse_data();
    void newCourse();

private:
    QString korvent() const { return QStringLiteral(KORVENT_BINARY); }
};

void TestCommandLine::newCourse_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("password"); // the password the course then accepts

    QTest::addRow("typed twice") << QByteArray("Учитель 1\nУчитель 1\n") << 0 << "Учитель 1";
    QTest::addRow("empty password is a password") << QByteArray("\n\n") << 0 << "";
    QTest::addRow("mismatch") << QByteArray("abc\nabd\n") << 1 << "";
    QTest::addRow("input ends") << QByteArray("abc\n") << 1 << "";
}

void TestCommandLine::newCourse()
{
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, password);

    QTemporaryDir dir;
    const QString course = dir.filePath(u"курс"_s);
    QProcess p;
    p.start(korvent(), { u"--new-course"_s, course });
    QVERIFY(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), exitCode);
    // The password never shows on the terminal or in the output.
    QVERIFY(!p.readAllStandardOutput().contains("abc"));
    if (exitCode != 0) {
        QVERIFY(!QFile::exists(course + u"/db1.sqlite"_s));
        return;
    }
    QCOMPARE(QFileInfo(course + u"/log.log"_s).size(), 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(course + u"/db1.sqlite"_s);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"SELECT pas FROM pas"_s));
        QVERIFY(q.next());
        const QString stored = q.value(0).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(password) || password.isEmpty());
        QVERIFY(PasswordHash::verify(stored, password));
        QVERIFY(!PasswordHash::verify(stored, password + u' '));
        QVERIFY(!q.next());
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    // A second run does not replace the course.
    QProcess again;
    again.start(korvent(), { u"--new-course"_s, course });
    again.write("x\nx\n");
    again.closeWriteChannel();
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
