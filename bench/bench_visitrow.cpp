// What a durable visit row costs: each row is appended and committed on its
// own, as a topic opened by a student is, with the course database opened as
// the program opens it, and once more with the weaker sync mode for
// comparison. Run: build/bench/bench_visitrow [rows]
#include "AppError.h"
#include "CourseDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Microseconds per row; -1 when a row could not be written.
double perRow(const QString &dir, const QString &sync, int rows)
{
    CourseDatabase::createCourse(dir + u"/"_s + sync, u"x"_s);
    const QString file = dir + u"/"_s + sync + u"/db1.sqlite"_s;
    double result = -1;
    {
        QSqlDatabase db = CourseDatabase::openConnection(file, sync);
        QSqlQuery query(db);
        if (sync != u"as-opened"_s && !query.exec(u"PRAGMA synchronous="_s + sync)) {
            return -1;
        }
        query.exec(u"PRAGMA synchronous"_s);
        query.next();
        const QString mode = query.value(0).toString();
        if (!query.prepare(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES (?, ?, 0, ?, ?)"_s)) {
            return -1;
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows; ++i) {
            query.addBindValue(u"Закон Ома"_s);
            query.addBindValue(QDate::currentDate().toString(Qt::ISODate));
            query.addBindValue(u"Иванов Иван"_s);
            query.addBindValue(u"10А"_s);
            if (!query.exec()) {
                std::printf("%s\n", qPrintable(query.lastError().text()));
                return -1;
            }
        }
        result = double(timer.nsecsElapsed()) / 1e3 / rows;
        std::printf("synchronous %-10s (PRAGMA synchronous = %s): %8.1f us per visit row\n", qPrintable(sync),
            qPrintable(mode), result);
        db.close();
    }
    QSqlDatabase::removeDatabase(sync);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    QTemporaryDir dir(QDir::currentPath() + u"/bench-visitrow-XXXXXX"_s);
    try {
        perRow(dir.path(), u"as-opened"_s, rows);
        perRow(dir.path(), u"NORMAL"_s, rows);
    } catch (const AppError &e) {
        std::printf("%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
