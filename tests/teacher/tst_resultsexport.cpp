/*
 * Checks the table export: TableWriter::create picks CSV or XLSX from the file's extension,
 * writeRow takes one value per column, and finish completes the file. CSV bytes are compared
 * exactly. An XLSX file is read back by python3 with openpyxl through readBack, which turns the
 * workbook into text lines. Journal exports made through ResultsExport are checked against a
 * direct SQL query for the same rows. Each test runs in a new temporary directory holding a SQLite
 * journal built from the fixture and opened under the connection name "export"; cleanup releases
 * that name before the next init reuses it.
 */
#include "AppError.h"
#include "CourseDatabase.h"
#include "ResultsExport.h"
#include "ResultsFixture.h"
#include "TableExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets ResultsFilter be a QTest data column that QFETCH can read back.
Q_DECLARE_METATYPE(ResultsFilter)

namespace {

// One column of each kind. The XLSX check expects every width back one larger, so 20 reads as 21
// and 8 reads as 9.
const QList<ResultColumn> Columns {
    { u"Имя"_s, ResultColumn::Kind::Text, 20 },
    { u"Баллы"_s, ResultColumn::Kind::Integer, 8 },
    { u"Средний"_s, ResultColumn::Kind::Real, 10 },
    { u"Дата"_s, ResultColumn::Kind::Date, 12 },
};

// Reads a workbook with openpyxl (not the library that wrote it) and prints
// each sheet's name, widths and frozen cell, then each cell as type:value.
const char ReadBack[] = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print('sheet', sheet.title, sheet.freeze_panes)
    print('widths', ' '.join('%s=%.0f' % (k, d.width) for k, d in sorted(sheet.column_dimensions.items())))
    print('bold', all(c.font.b for c in sheet[1]))
    for row in sheet.iter_rows(values_only=True):
        print(' | '.join('-' if v is None else '%s:%s' % (type(v).__name__, v) for v in row))
)";

} // namespace

class TestResultsExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void csvForARussianSpreadsheet();
    void xlsxReadsBackWithAnotherReader();
    void journalExportFollowsTheView_data();
    void journalExportFollowsTheView();
    void failedExportLeavesNothing_data();
    void failedExportLeavesNothing();

private:
    QStringList readBack(const QString &path);

    // Replaced in every init, so each test writes into an empty directory that is removed together
    // with the object.
    std::unique_ptr<QTemporaryDir> m_dir;
    QSqlDatabase m_db;
    // Built on m_db and reset in cleanup before the connection handle is dropped.
    std::unique_ptr<ResultsStatistics> m_stats;
};

void TestResultsExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(u"db1.sqlite"_s);
    // createJournalDatabase reports a failure as text and returns an empty string on success.
    const QString failure = createJournalDatabase(path, ResultsFixtureRows);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_db = CourseDatabase::openConnection(path, u"export"_s);
    QSqlQuery topics(m_db);
    QVERIFY(topics.exec(ResultsFixtureTopics));
    // Adds answers for the zero-point results, so those rows count as tests rather than visits.
    addZeroResultAnswers(m_db);
    m_stats = std::make_unique<ResultsStatistics>(m_db);
}

void TestResultsExport::cleanup()
{
    // Every holder of the connection is released before removeDatabase, because Qt warns about a
    // connection still in use while a QSqlDatabase copy exists. The next init can then reopen the
    // same name cleanly.
    m_stats.reset();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"export"_s);
}

QStringList TestResultsExport::readBack(const QString &path)
{
    QProcess python;
    // The script is passed with -c, and the workbook path becomes its sys.argv[1]. python3 is
    // expected at this fixed path.
    python.start(u"/usr/bin/python3"_s, { u"-c"_s, QString::fromUtf8(ReadBack), path });
    // A timeout after one minute or a crash returns a single line. The QCOMPARE against the
    // expected lines then fails with a readable reason instead of hanging.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit) {
        return { u"python3 did not run"_s };
    }
    const QString err = QString::fromUtf8(python.readAllStandardError());
    // A missing openpyxl is reported as the package to install, not as a traceback.
    if (err.contains(u"No module named 'openpyxl'"_s)) {
        return { u"install python3-openpyxl"_s };
    }
    if (python.exitCode() != 0) {
        return { err };
    }
    // SkipEmptyParts drops the empty piece after the final newline, so only real output lines are
    // compared.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The CSV targets a spreadsheet with Russian settings: a UTF-8 byte order mark, semicolons, CRLF
// row ends, a decimal comma with one digit (67.333 is written 67,3) and dates as day.month.year.
// Fields holding a semicolon, a quote or a line break are quoted with inner quotes doubled, and
// the inner line break stays a bare LF. Empty QVariants become empty fields.
void TestResultsExport::csvForARussianSpreadsheet()
{
    const QString path = m_dir->filePath(u"t.csv"_s);
    auto writer = TableWriter::create(path, u"t"_s, Columns);
    writer->writeRow({ u"Иванов; Пётр"_s, qint64(92), 67.333, QDate(2026, 3, 5) });
    writer->writeRow({ u"=HYPERLINK(\"x\")"_s, QVariant(), QVariant(), QVariant() });
    writer->writeRow({ u"две\nстроки"_s, qint64(0), 0.0, QDate(2026, 12, 31) });
    // finish writes the file. Without it, nothing replaces what was there, as
    // failedExportLeavesNothing checks.
    writer->finish();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Имя;Баллы;Средний;Дата\r\n"
                                "\"Иванов; Пётр\";92;67,3;05.03.2026\r\n"
                                // a formula stays text
                                "\"'=HYPERLINK(\"\"x\"\")\";;;\r\n"
                                "\"две\nстроки\";0;0,0;31.12.2026\r\n";
    QCOMPARE(file.readAll(), expected);
}

// The header row is frozen (pane at A2) and bold. Integer comes back as int, Real as float, a Date
// as a datetime at midnight, and null values as empty cells. Text that looks like a formula stays
// a string cell.
void TestResultsExport::xlsxReadsBackWithAnotherReader()
{
    const QString path = m_dir->filePath(u"t.xlsx"_s);
    auto writer = TableWriter::create(path, u"Учащиеся"_s, Columns);
    writer->writeRow({ u"Иванов"_s, qint64(92), 67.5, QDate(2026, 3, 5) });
    writer->writeRow({ u"=1+1"_s, QVariant(), QVariant(), QVariant() });
    writer->finish();
    const QStringList expected {
        u"sheet Учащиеся A2"_s,
        u"widths A=21 B=9 C=11 D=13"_s,
        u"bold True"_s,
        u"str:Имя | str:Баллы | str:Средний | str:Дата"_s,
        u"str:Иванов | int:92 | float:67.5 | datetime:2026-03-05 00:00:00"_s,
        u"str:=1+1 | - | - | -"_s,
    };
    QCOMPARE(readBack(path), expected);
}

// Each row pairs the view's filter and clauses, which go to the export, with a WHERE condition
// that selects the same journal rows directly. The first row uses 1 = 1 to take the whole table.
void TestResultsExport::journalExportFollowsTheView_data()
{
    QTest::addColumn<ResultsFilter>("filter");
    QTest::addColumn<QList<FilterClause>>("clauses");
    QTest::addColumn<QStringList>("sql"); // the rows the journal holds for the same condition

    QTest::addRow("whole journal") << ResultsFilter {} << QList<FilterClause> {} << QStringList { u"1 = 1"_s };
    QTest::addRow("the journal tab's name and group")
        << ResultsFilter {} << QList<FilterClause> { { u"fio"_s, u"Иванов"_s }, { u"gruppa"_s, u"ЭМ-11"_s } }
        << QStringList { u"fio = 'Иванов' AND gruppa = 'ЭМ-11'"_s };
    QTest::addRow("group and dates") << ResultsFilter {
        u"ЭМ-11"_s, {}, {}, QDate(2026, 3, 2), QDate(2026, 3, 5)
    } << QList<FilterClause> {} << QStringList { u"gruppa = 'ЭМ-11' AND data BETWEEN '2026-03-02' AND '2026-03-05'"_s };
}

// Every journal row of the view arrives in the workbook with its values and
// types: texts, points as numbers, dates as dates.
void TestResultsExport::journalExportFollowsTheView()
{
    QFETCH(ResultsFilter, filter);
    QFETCH(QList<FilterClause>, clauses);
    QFETCH(QStringList, sql);
    const QString path = m_dir->filePath(u"journal.xlsx"_s);
    // write returns how many journal rows it put in the sheet.
    const qint64 written = ResultsExport::write(*m_stats, ResultsExport::Kind::Journal, path, filter, clauses);

    // Only the sheet line is compared; the widths and bold lines are skipped further down.
    QStringList expected { u"sheet Журнал A2"_s };
    QSqlQuery query(m_db);
    QVERIFY(query.exec(
        u"SELECT fio, gruppa, urok, ocenka, data FROM jurnal WHERE "_s + sql.first() + u" ORDER BY \"код\""_s));
    QStringList rows { u"str:ФИО  учащихся | str:Учебная группа | str:Тема занятия | str:Баллы | str:Дата занятия"_s };
    while (query.next()) {
        // Points must come back as int and the date as a datetime at midnight, matching the column
        // kinds.
        rows << u"str:%1 | str:%2 | str:%3 | int:%4 | datetime:%5 00:00:00"_s.arg(query.value(0).toString(),
            query.value(1).toString(), query.value(2).toString(), query.value(3).toString(), query.value(4).toString());
    }
    // rows starts with the header line, hence one less. The next check stops an empty filter
    // result from passing trivially.
    QCOMPARE(written, rows.size() - 1);
    QVERIFY(written > 0);
    QStringList actual = readBack(path);
    // On failure this prints what readBack returned, which carries python's error when the script
    // could not run.
    QVERIFY2(actual.size() > 3, qPrintable(actual.join(u'\n')));
    QCOMPARE(actual.first(), expected.first());
    // mid(3) skips the sheet, widths and bold lines and compares the header and the data.
    QCOMPARE(actual.mid(3), rows);
}

// The same check runs for both formats.
void TestResultsExport::failedExportLeavesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("csv") << u"out.csv"_s;
    QTest::addRow("xlsx") << u"out.xlsx"_s;
}

// An export that stops midway (the writer dropped unfinished) leaves the
// file that was there before, and no temporary files.
void TestResultsExport::failedExportLeavesNothing()
{
    QFETCH(QString, name);
    const QString path = m_dir->filePath(name);
    {
        // A file that the failed export must leave as it is.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Hidden files are included, so a leftover hidden temporary file would also change the list.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    {
        // The writer goes out of scope after one row without finish, which is how an export that
        // stops midway ends.
        auto writer = TableWriter::create(path, u"t"_s, Columns);
        writer->writeRow({ u"x"_s, qint64(1), 1.0, QDate(2026, 1, 1) });
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), before);
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));

    // An extension the writer does not handle is refused at create with AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, TableWriter::create(m_dir->filePath(u"out.ods"_s), u"t"_s, Columns));
    // A target inside a directory that does not exist throws AppError, from either create or
    // finish.
    QVERIFY_THROWS_EXCEPTION(
        AppError, TableWriter::create(m_dir->filePath(u"missing/dir/"_s + name), u"t"_s, Columns)->finish());
}

QTEST_GUILESS_MAIN(TestResultsExport)
#include "tst_resultsexport.moc"
