// Opening a course whose database is damaged or held by another program:
// the user always sees why, and a busy course is waited for.
#include "CourseBusyWait.h"
#include "CourseCommands.h"
#include "CourseDatabase.h"
#include "Unit6.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Holds the course database the way another program can: a rollback-journal
// database in an exclusive transaction, or a WAL database in exclusive mode.
class LockHolder {
public:
    LockHolder(const QString &path, bool wal)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, Name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
        m_ok = db.open();
        QSqlQuery q(db);
        const QStringList steps = wal
            ? QStringList { u"PRAGMA journal_mode=WAL"_s, u"PRAGMA locking_mode=EXCLUSIVE"_s,
                  u"UPDATE pas SET pas = pas"_s }
            : QStringList { u"PRAGMA journal_mode=DELETE"_s, u"BEGIN EXCLUSIVE"_s, u"UPDATE pas SET pas = pas"_s };
        for (const QString &step : steps) {
            if (m_ok && !q.exec(step)) {
                m_ok = false;
                m_error = q.lastError().text();
            }
        }
    }
    ~LockHolder() { release(); }

    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }

    void release()
    {
        if (QSqlDatabase::contains(Name)) {
            QSqlDatabase::database(Name, false).close();
            QSqlDatabase::removeDatabase(Name);
        }
    }

private:
    static inline const QString Name = u"lock-holder"_s;
    bool m_ok = false;
    QString m_error;
};

// Runs `act` on every modal window that shows while `f` runs, in order.
struct ModalWindows {
    QStringList seen; // "title|text" of each
    std::function<void(QWidget *)> act;
    QTimer timer;
    // Cleared when that window goes, so that a new one at the same address
    // is still seen.
    QPointer<QWidget> last;

    ModalWindows()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w == last || !w->isVisible()) {
                return;
            }
            last = w;
            QString text;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                text = box->text();
            } else if (auto *wait = qobject_cast<QProgressDialog *>(w)) {
                text = wait->labelText();
            }
            seen << w->windowTitle() + u'|' + text;
            act(w);
        });
        timer.start();
    }
};

} // namespace

class TestCourseStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void damagedDatabase_data();
    void damagedDatabase();
    void busyDatabaseIsWaitedFor_data();
    void busyDatabaseIsWaitedFor();
    void givingUpOnBusyDatabase();

private:
    QString databasePath() const { return m_dir->filePath(QString::fromLatin1(CourseDatabase::FileName)); }
    int openCourse();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
};

void TestCourseStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    CourseDatabase::createCourse(m_dir->path(), u"x"_s);
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

void TestCourseStart::cleanup()
{
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

int TestCourseStart::openCourse()
{
    QCommandLineParser parser;
    return CourseCommands::openCourse({ parser, true });
}

void TestCourseStart::damagedDatabase_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named");
    QTest::addRow("topic table without its title field") << "ALTER TABLE urok DROP COLUMN urok"
                                                         << "urok";
    QTest::addRow("no journal table") << "DROP TABLE jurnal"
                                      << "jurnal";
}

void TestCourseStart::damagedDatabase()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"damage"_s);
        db.setDatabaseName(databasePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(damage), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(u"damage"_s);

    ModalWindows windows;
    windows.act = [](QWidget *w) { w->close(); };
    int code = -1;
    try {
        code = openCourse();
    } catch (...) {
        QFAIL("a start-up failure escaped instead of being shown");
    }
    QCOMPARE(code, 1);
    QCOMPARE(windows.seen.size(), 1);
    QVERIFY2(windows.seen.constFirst().startsWith(u"Application Error|"_s), qPrintable(windows.seen.constFirst()));
    QVERIFY2(windows.seen.constFirst().contains(named), qPrintable(windows.seen.constFirst()));
    QVERIFY(!Form6); // no window of the program is left behind
}

void TestCourseStart::busyDatabaseIsWaitedFor_data()
{
    QTest::addColumn<bool>("wal");
    QTest::addRow("rollback journal, exclusive transaction") << false;
    QTest::addRow("WAL, exclusive locking mode") << true;
}

void TestCourseStart::busyDatabaseIsWaitedFor()
{
    QFETCH(bool, wal);
    LockHolder holder(databasePath(), wal);
    QVERIFY2(holder.ok(), qPrintable(holder.error()));

    // The window shows before the first retry, and the lock going away ends
    // the wait by itself.
    ModalWindows windows;
    windows.act = [&](QWidget *) { QTimer::singleShot(CourseBusyWait::RetryMs * 3, [&] { holder.release(); }); };
    QString reason;
    QVERIFY(CourseBusyWait::waitUntilFree(databasePath(), &reason));
    QCOMPARE(windows.seen.size(), 1);
    QVERIFY2(windows.seen.constFirst().startsWith(u"Korvent|"_s), qPrintable(windows.seen.constFirst()));
    QVERIFY2(windows.seen.constFirst().contains(u"занята"_s) && windows.seen.constFirst().contains(u"ждёт"_s),
        qPrintable(windows.seen.constFirst()));

    // Free: no window at all.
    QVERIFY(CourseBusyWait::waitUntilFree(databasePath(), &reason));
    QCOMPARE(windows.seen.size(), 1);
}

void TestCourseStart::givingUpOnBusyDatabase()
{
    LockHolder holder(databasePath(), false);
    QVERIFY2(holder.ok(), qPrintable(holder.error()));

    // "Не ждать" on the busy window, then the usual start-up failure box.
    ModalWindows windows;
    windows.act = [](QWidget *w) {
        if (auto *wait = qobject_cast<QProgressDialog *>(w)) {
            const auto buttons = wait->findChildren<QAbstractButton *>();
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons.constFirst()->text(), u"Не ждать"_s);
            buttons.constFirst()->click();
        } else {
            w->close();
        }
    };
    QCOMPARE(openCourse(), 1);
    QCOMPARE(windows.seen.size(), 2);
    QVERIFY2(windows.seen.at(1).startsWith(u"Application Error|"_s), qPrintable(windows.seen.at(1)));
    QVERIFY2(windows.seen.at(1).contains(databasePath()) && windows.seen.at(1).contains(u"locked"_s),
        qPrintable(windows.seen.at(1)));
    QVERIFY(!Form6);
}

QTEST_MAIN(TestCourseStart)
#include "tst_coursestart.moc"
