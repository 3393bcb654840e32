#include "AppError.h"
#include "Heartbeat.h"
#include "MdbImport.h"
#include "PasswordHash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

struct Interrupted { };

QString mdbDir()
{
    return QStringLiteral(KORVENT_FIXTURES_DIR "/mdb");
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The imported database in the fixtures' text form: one line per row, NULL
// as \N; a query error shows up as a line of its own.
QStringList dumpTables(const QString &dbPath, QString *password)
{
    QStringList lines;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"dump"_s);
        db.setDatabaseName(dbPath);
        if (!db.open()) {
            return { db.lastError().text() };
        }
        const QList<std::pair<QString, QString>> tables = {
            { u"urok"_s, u"SELECT id, urok, htm, jpg, avi, test, mid, wav, exe FROM urok"_s },
            { u"jurnal"_s, u"SELECT \"код\", urok, data, ocenka, fio, gruppa FROM jurnal"_s },
        };
        for (const auto &[table, sql] : tables) {
            QSqlQuery query(db);
            if (!query.exec(sql)) {
                lines << query.lastError().text();
                continue;
            }
            while (query.next()) {
                QStringList fields { table };
                for (int i = 0; i < query.record().count(); ++i) {
                    fields << (query.isNull(i) ? u"\\N"_s : query.value(i).toString());
                }
                lines << fields.join(u'\t');
            }
        }
        // Values must keep their kinds, not just their texts.
        QSqlQuery kinds(db);
        if (!kinds.exec(u"SELECT count(*) FROM jurnal WHERE typeof(\"код\") <> 'integer' "
                        "OR typeof(ocenka) NOT IN ('integer', 'null') OR typeof(data) NOT IN ('text', 'null')"_s)
            || !kinds.next() || kinds.value(0).toInt() != 0) {
            lines << u"journal values of the wrong kind"_s;
        }
        QSqlQuery pas(db);
        if (pas.exec(u"SELECT pas FROM pas"_s)) {
            while (pas.next()) {
                *password += pas.value(0).toString() + u'\n';
            }
        }
    }
    QSqlDatabase::removeDatabase(u"dump"_s);
    return lines;
}

// A Jet file whose catalogue never ends. The database's own entry in the
// catalogue (row 3 of page 14 in course-small.mdb) is made to look like a
// table, so that its properties are read; they are one long-value row (row 0
// of page 23), made a chain of pages whose next link is the row itself. The
// Jet library follows it for ever, its memory growing.
QByteArray loopingCatalogue(QByteArray bytes)
{
    constexpr qsizetype Page = 4096;
    const auto rowStart = [&](qsizetype page, int row) {
        return page * Page + (qFromLittleEndian<quint16>(bytes.constData() + page * Page + 14 + 2 * row) & 0x1fff);
    };
    // Type: the fixed column 8 bytes into the fixed part, after the column count.
    const qsizetype type = rowStart(14, 3) + 2 + 8;
    if (qFromLittleEndian<qint16>(bytes.constData() + type) != 2) {
        return {};
    }
    qToLittleEndian<qint16>(1, bytes.data() + type);
    // The properties' reference: 92 bytes, "on one page", row 0 of page 23.
    const qsizetype reference = bytes.indexOf(QByteArray::fromHex("5c00004000170000"), 14 * Page);
    if (reference < 0 || reference >= 15 * Page) {
        return {};
    }
    bytes[reference + 3] = 0; // "a chain of pages"
    qToLittleEndian<quint32>(23u << 8, bytes.data() + rowStart(23, 0)); // the next link: itself
    return bytes;
}

} // namespace

class TestMdbImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFile::exists(mdbDir() + u"/course-small.mdb"_s)) {
            QSKIP("the Jet course files of the shared fixtures are not available");
        }
    }

    void importsEveryRow_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<qint64>("journalRows");
        QTest::addRow("Access 2000, Unicode compression") << u"course-small"_s << qint64(36);
        QTest::addRow("Access 2003, no compression") << u"course-v2003"_s << qint64(23);
    }

    void importsEveryRow()
    {
        QFETCH(QString, course);
        QFETCH(qint64, journalRows);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"db1.sqlite"_s);
        // A leftover of an import that was killed must not get in the way.
        {
            QFile stale(target + u".part"_s);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("half a database");
        }

        QList<std::pair<qint64, qint64>> reports;
        const MdbImport::Outcome outcome
            = MdbImport::importFile(mdbDir() + u'/' + course + u".mdb"_s, target, [&](qint64 done, qint64 total) {
                  reports.append({ done, total });
              });
        QVERIFY(outcome.plainPassword); // both files keep it as typed

        QStringList expected = readLines(mdbDir() + u'/' + course + u".expected.tsv"_s);
        QVERIFY(!expected.isEmpty());
        const QString expectedPassword = expected.takeLast().section(u'\t', 1);
        QString password;
        const QStringList actual = dumpTables(target, &password);
        QCOMPARE(actual, expected);

        QVERIFY(password.endsWith(u'\n') && password.count(u'\n') == 1);
        password.chop(1);
        QVERIFY(PasswordHash::isHash(password));
        QVERIFY(PasswordHash::verify(password, expectedPassword));
        QVERIFY(!PasswordHash::verify(password, expectedPassword.toUpper()));

        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.first(), std::make_pair(qint64(0), journalRows));
        QCOMPARE(reports.last(), std::make_pair(journalRows, journalRows));
        QVERIFY(!QFile::exists(target + u".part"_s));
    }

    // New journal rows continue after the highest imported key, as they did in
    // the original file, and never reuse the keys of deleted rows.
    void newJournalRowsFollowTheImportedKeys()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"db1.sqlite"_s);
        MdbImport::importFile(mdbDir() + u"/course-v2003.mdb"_s, target);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"keys"_s);
            db.setDatabaseName(target);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"DELETE FROM jurnal WHERE \"код\" = 25"_s));
            QVERIFY(query.exec(u"INSERT INTO jurnal (urok) VALUES ('x')"_s));
            QCOMPARE(query.lastInsertId().toLongLong(), 26);
            QVERIFY(query.exec(u"INSERT INTO urok (urok) VALUES ('x')"_s));
            QCOMPARE(query.lastInsertId().toLongLong(), 9);
        }
        QSqlDatabase::removeDatabase(u"keys"_s);
    }

    void brokenFileLeavesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // written to a file of our own when not empty
        QTest::addColumn<QString>("message");
        const QString damaged = u"файл повреждён или не является базой данных Jet"_s;
        QTest::addRow("journal table missing")
            << u"course-broken-nojurnal.mdb"_s << QByteArray() << u"Table 'jurnal' not found"_s;
        QTest::addRow("journal points held as text")
            << u"course-broken-wrongtype.mdb"_s << QByteArray()
            << u"Type mismatch for field 'ocenka', expecting: Integer actual: WideString"_s;
        QTest::addRow("a Jet file of another program")
            << u"testUnicodeCompV2003.mdb"_s << QByteArray() << u"Table 'urok' not found"_s;
        QTest::addRow("a Jet file without tables") << u"emptyJet4.mdb"_s << QByteArray() << u"Table 'urok' not found"_s;
        QByteArray garbage(64 * 1024, '\0');
        for (qsizetype i = 0; i < garbage.size(); ++i) {
            garbage[i] = char((i * 7919 + 13) % 251);
        }
        QTest::addRow("garbage bytes") << u"db1.mdb"_s << garbage << damaged;
        QTest::addRow("text file") << u"db1.mdb"_s << QByteArray("Standard Jet DB? no, plain text\n") << damaged;
        QFile course(mdbDir() + u"/course-small.mdb"_s);
        QVERIFY(course.open(QIODevice::ReadOnly));
        const QByteArray courseBytes = course.readAll();
        QTest::addRow("cut short") << u"db1.mdb"_s << courseBytes.left(120000) << damaged;
        // Page 32 holds the journal's rows after its first seven; the reader
        // must not take the damaged page for the end of the table.
        QByteArray lostPage = courseBytes;
        QCOMPARE(lostPage.at(32 * 4096), '\x01');
        lostPage[32 * 4096] = '\0';
        QTest::addRow("journal page damaged")
            << u"db1.mdb"_s << lostPage << u"таблица 'jurnal' повреждена: прочитано строк 7 из 36"_s;
        QTest::addRow("no such file") << u"nothing-here.mdb"_s << QByteArray() << u"файл не найден"_s;
    }

    void brokenFileLeavesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString mdbPath = mdbDir() + u'/' + file;
        if (!content.isEmpty() || !QFile::exists(mdbPath)) {
            mdbPath = dir.filePath(file);
        }
        if (!content.isEmpty()) {
            QFile out(mdbPath);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        const QString target = dir.filePath(u"db1.sqlite"_s);
        QString error;
        try {
            MdbImport::importFile(mdbPath, target);
        } catch (const AppError &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(QDir::toNativeSeparators(QFileInfo(mdbPath).absoluteFilePath())), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + u".part"_s));
    }

    void interruptedImportLeavesNothing_data()
    {
        QTest::addColumn<int>("report");
        QTest::addRow("before the first journal row") << 1;
        QTest::addRow("after the last journal row") << 2;
    }

    void interruptedImportLeavesNothing()
    {
        QFETCH(int, report);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"db1.sqlite"_s);
        int reports = 0;
        const auto stopAt = [&](qint64, qint64) {
            if (++reports == report) {
                throw Interrupted();
            }
        };
        QVERIFY_THROWS_EXCEPTION(Interrupted, MdbImport::importFile(mdbDir() + u"/course-small.mdb"_s, target, stopAt));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // The library's endless loop is ended with the child it runs in: a
    // message naming the damaged file, no course database, no temporary
    // file, and the event loop going on all the while.
    void loopingCatalogueEndsInAMessage()
    {
        QFile course(mdbDir() + u"/course-small.mdb"_s);
        QVERIFY(course.open(QIODevice::ReadOnly));
        const QByteArray looping = loopingCatalogue(course.readAll());
        QVERIFY(!looping.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString mdbPath = dir.filePath(u"db1.mdb"_s);
        {
            QFile out(mdbPath);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(looping);
        }

        const Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        QString error;
        try {
            MdbImport::importFile(mdbPath, dir.filePath(u"db1.sqlite"_s));
        } catch (const AppError &e) {
            error = e.message();
        }
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(error.contains(QDir::toNativeSeparators(mdbPath)), qPrintable(error));
        QVERIFY2(error.contains(u"файл повреждён"_s), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList { u"db1.mdb"_s });
        QVERIFY(heartbeat.ticks() > 10);
    }

    void existingCourseDatabaseIsKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"db1.sqlite"_s);
        {
            QFile existing(target);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("the journal of this year");
        }
        QVERIFY_THROWS_EXCEPTION(AppError, MdbImport::importFile(mdbDir() + u"/course-small.mdb"_s, target));
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("the journal of this year"));
    }
};

QTEST_GUILESS_MAIN(TestMdbImport)
#include "tst_mdbimport.moc"
