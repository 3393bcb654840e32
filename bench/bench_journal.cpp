// Journal at scale: builds a course database with a large journal and times
// what the teacher's journal tab does with it. Run on demand:
//   build/bench/bench_journal [rows]
#include "BenchJournal.h"
#include "Table.h"
#include "TableModel.h"
#include "Unit2.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Peak resident set size in kB, read from the VmHWM line of Linux's /proc/self/status; -1 when the
// file cannot be opened or has no such line.
long peakResidentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // A line such as "VmHWM:   51200 kB" loses its six-character tag, is trimmed to "51200
            // kB", and its first word gives 51200.
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

void report(const char *what, qint64 ms)
{
    std::printf("%-34s %8lld ms\n", what, static_cast<long long>(ms));
    // Flushed so each result shows before the next, possibly long, step starts.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument converts to 0, which builds an empty journal.
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;

    const QString path = BenchJournal::build(dir.path(), rows);
    if (path.isEmpty()) {
        return 1;
    }
    QElapsedTimer timer;

    TDataModule2 dm(path); // opens all three tables
    // Uses the data module's own connection, so it reads the same database the module opened.
    Table journal(dm.Tjurnal->database().connectionName(), u"jurnal"_s);
    TableModel model(&journal, { { u"fio"_s, u"ФИО"_s, true }, { u"ocenka"_s, u"Баллы"_s, false } });

    {
        // The floor: stepping through every row with the bare SQLite API.
        QSqlQuery raw(dm.Tjurnal->database());
        // Forward-only keeps Qt from caching rows, giving the cheapest full read to compare the
        // Table steps below against.
        raw.setForwardOnly(true);
        timer.restart();
        raw.exec(u"SELECT rowid, * FROM jurnal"_s);
        qint64 n = 0;
        while (raw.next()) {
            ++n;
        }
        report("bare scan through Qt Sql", timer.elapsed());
    }

    timer.restart();
    journal.open();
    report("open", timer.elapsed());

    timer.restart();
    journal.setFilter(u"gruppa='9А'"_s);
    journal.setFiltered(true);
    // The 500k label holds only for the default million rows, since build puts every even row in
    // group 9А.
    report("filter on (500k rows in view)", timer.elapsed());
    std::printf("  rows in view: %d\n", journal.rowCount());

    timer.restart();
    journal.setFiltered(false);
    report("filter off", timer.elapsed());

    timer.restart();
    for (int i = 0; i < 1000; ++i) {
        journal.next();
    }
    journal.last();
    journal.first();
    report("1000 moves, last, first", timer.elapsed());

    // Filter back on so the deletion covers only group 9А; switching it off afterwards counts the
    // rows that survived.
    journal.setFiltered(true);
    timer.restart();
    const qsizetype removed = journal.removeAllInView();
    report("delete all rows in view", timer.elapsed());
    std::printf("  rows removed: %lld\n", static_cast<long long>(removed));
    journal.setFiltered(false);
    std::printf("  rows left: %d\n", journal.rowCount());

    // A -1 from peakResidentKb prints as 0 MB under integer division.
    std::printf("peak resident memory: %ld MB\n", peakResidentKb() / 1024);
    return 0;
}
