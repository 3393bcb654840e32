#pragma once

// A course database with a large journal, shared by the journal benchmarks.
// Half of the rows belong to group 9А; one row in seven carries points.
#include "CourseDatabase.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <cstdio>

namespace BenchJournal {

// Creates the course in dir and fills its journal; returns the database path,
// or an empty text when filling failed.
inline QString build(const QString &dir, qint64 rows)
{
    using namespace Qt::StringLiterals;
    CourseDatabase::createCourse(dir, u"bench"_s);
    const QString path = dir + u"/db1.sqlite"_s;
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill"_s);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(u"BEGIN"_s);
        q.prepare(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES (?, ?, ?, ?, ?)"_s);
        const QDate start(2026, 9, 1);
        for (qint64 i = 0; i < rows; ++i) {
            q.addBindValue(u"Тема урока номер %1: закон Ома для участка цепи"_s.arg(i % 40));
            q.addBindValue(start.addDays(i % 120).toString(Qt::ISODate));
            q.addBindValue(int(i % 7 == 0 ? (i % 101) : 0));
            q.addBindValue(u"Ученик Фамилия Имя %1"_s.arg(i % 600));
            q.addBindValue(i % 2 == 0 ? u"9А"_s : u"9Б %1"_s.arg(i % 11));
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return {};
            }
        }
        q.exec(u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"fill"_s);
    std::printf("journal of %lld rows built in %lld ms\n", static_cast<long long>(rows),
        static_cast<long long>(timer.elapsed()));
    return path;
}

} // namespace BenchJournal
