#include "ResultsStatistics.h"

#include "AnswerRecord.h"
#include "AppError.h"
#include "MarkBands.h"
#include "SystemReason.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;
using Kind = ResultColumn::Kind;

QString MarkBands::sqlMark(const QString &column)
{
    QString sql = u"CASE WHEN "_s + column + u" IS NULL THEN NULL"_s;
    for (int mark = int(LowestPoints.size()); mark >= 1; --mark) {
        sql += u" WHEN %1 >= %2 THEN %3"_s.arg(column).arg(LowestPoints[size_t(mark - 1)]).arg(mark);
    }
    return sql + u" ELSE 0 END"_s;
}

namespace {

// A condition over the journal (alias a) with its values, always bound.
struct Condition {
    QStringList terms;
    QVariantList values;

    QString sql() const { return terms.isEmpty() ? u"1 = 1"_s : terms.join(u" AND "_s); }
};

bool isPostgres(const QSqlDatabase &db)
{
    return db.driverName() == u"QPSQL"_s;
}

// SQLite keeps dates as ISO text, PostgreSQL as dates.
QVariant dateValue(const QSqlDatabase &db, const QDate &date)
{
    return isPostgres(db) ? QVariant(date) : QVariant(date.toString(Qt::ISODate));
}

enum Narrow { WithStudent = 1, WithTopic = 2 };

Condition condition(const QSqlDatabase &db, const ResultsFilter &f, int narrow = WithStudent | WithTopic)
{
    Condition c;
    if (!f.group.isEmpty()) {
        c.terms << u"a.gruppa = ?"_s;
        c.values << f.group;
    }
    if ((narrow & WithStudent) && !f.student.isEmpty()) {
        c.terms << u"a.fio = ?"_s;
        c.values << f.student;
    }
    if ((narrow & WithTopic) && !f.topic.isEmpty()) {
        c.terms << u"a.urok = ?"_s;
        c.values << f.topic;
    }
    if (f.from.isValid()) {
        c.terms << u"a.data >= ?"_s;
        c.values << dateValue(db, f.from);
    }
    if (f.to.isValid()) {
        c.terms << u"a.data <= ?"_s;
        c.values << dateValue(db, f.to);
    }
    return c;
}

QVariant converted(const QVariant &v, Kind kind)
{
    if (!v.isValid() || v.isNull()) {
        return {};
    }
    switch (kind) {
    case Kind::Text:
        return v.toString();
    case Kind::Integer:
        return v.toLongLong();
    case Kind::Real:
        return v.toDouble();
    case Kind::Date:
        if (v.typeId() == QMetaType::QDate) {
            return v;
        }
        if (v.typeId() == QMetaType::QDateTime) {
            return v.toDateTime().date();
        }
        if (const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate); d.isValid()) {
            return d;
        }
        return {};
    }
    return {};
}

class Query {
public:
    Query(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
        : m_query(db)
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sql)) {
            fail();
        }
        for (const QVariant &v : values) {
            m_query.addBindValue(v);
        }
        if (!m_query.exec()) {
            fail();
        }
    }

    bool next() { return m_query.next(); }
    QVariant value(int i) const { return m_query.value(i); }

    // Streams every row, each value converted to its column's kind.
    void visit(const QList<ResultColumn> &columns, const ResultVisitor &visitor)
    {
        ResultRow row;
        row.resize(columns.size());
        while (m_query.next()) {
            for (qsizetype i = 0; i < columns.size(); ++i) {
                row[i] = converted(m_query.value(int(i)), columns[i].kind);
            }
            visitor(row);
        }
    }

private:
    [[noreturn]] void fail()
    {
        throw AppError(u"Не удаётся прочитать журнал: %1"_s.arg(SystemReason::explain(m_query.lastError().text())));
    }

    QSqlQuery m_query;
};

QVariantList twice(const QVariantList &values)
{
    return values + values;
}

const QStringList JournalFields { u"fio"_s, u"gruppa"_s, u"urok"_s, u"ocenka"_s, u"data"_s, u"код"_s };

} // namespace

ResultsStatistics::ResultsStatistics(QSqlDatabase db)
    : m_db(std::move(db))
{ }

bool ResultsStatistics::hasAnswers() const
{
    return AnswerRecord::exists(m_db);
}

QList<ResultColumn> ResultsStatistics::journalColumns()
{
    return {
        { u"ФИО  учащихся"_s, Kind::Text, 28 },
        { u"Учебная группа"_s, Kind::Text, 16 },
        { u"Тема занятия"_s, Kind::Text, 40 },
        { u"Баллы"_s, Kind::Integer, 8 },
        { u"Дата занятия"_s, Kind::Date, 13 },
    };
}

QList<ResultColumn> ResultsStatistics::studentColumns()
{
    return {
        { u"ФИО"_s, Kind::Text, 28 },
        { u"Группа"_s, Kind::Text, 14 },
        { u"Тем открыто"_s, Kind::Integer, 12 },
        { u"Тестов"_s, Kind::Integer, 9 },
        { u"Последний балл"_s, Kind::Integer, 15 },
        { u"Лучший балл"_s, Kind::Integer, 12 },
        { u"Средний балл"_s, Kind::Real, 13 },
        { u"Оценка за последний тест"_s, Kind::Integer, 14 },
        { u"Последнее занятие"_s, Kind::Date, 17 },
    };
}

QList<ResultColumn> ResultsStatistics::topicColumns()
{
    return {
        { u"Тема"_s, Kind::Text, 40 },
        { u"Учащихся открывало"_s, Kind::Integer, 12 },
        { u"Тестов"_s, Kind::Integer, 9 },
        { u"Средний балл"_s, Kind::Real, 13 },
        { u"Не открывали"_s, Kind::Text, 40 },
    };
}

QList<ResultColumn> ResultsStatistics::questionColumns()
{
    return {
        { u"Папка теста"_s, Kind::Text, 24 },
        { u"Вопрос"_s, Kind::Integer, 9 },
        { u"Выпадал"_s, Kind::Integer, 10 },
        { u"Верно, %"_s, Kind::Real, 10 },
        { u"Частый неверный ответ"_s, Kind::Text, 12 },
        { u"Возможна ошибка в ключе"_s, Kind::Text, 14 },
    };
}

namespace {

// 1 for a test row of the journal (alias a), 0 for a visit.
QString isTest(bool answers)
{
    if (!answers) {
        return u"CASE WHEN a.ocenka > 0 THEN 1 ELSE 0 END"_s;
    }
    return u"CASE WHEN a.ocenka > 0 THEN 1 WHEN EXISTS (SELECT 1 FROM %1 o WHERE o.jurnal = a.\"код\") THEN 1 ELSE 0 END"_s
        .arg(QLatin1StringView(AnswerRecord::TableName));
}

} // namespace

void ResultsStatistics::journal(
    const ResultsFilter &filter, const QList<FilterClause> &clauses, const ResultVisitor &visit) const
{
    Condition c = condition(m_db, filter);
    for (const FilterClause &clause : clauses) {
        if (!JournalFields.contains(clause.field)) {
            throw AppError(u"Field '%1' not found"_s.arg(clause.field));
        }
        c.terms << u"a.\"%1\" = ?"_s.arg(clause.field);
        c.values << (clause.field == u"data"_s ? dateValue(m_db, clause.value.toDate()) : clause.value);
    }
    Query query(m_db,
        u"SELECT a.fio, a.gruppa, a.urok, a.ocenka, a.data FROM jurnal a WHERE "_s + c.sql() + u" ORDER BY a.\"код\""_s,
        c.values);
    query.visit(journalColumns(), visit);
}

void ResultsStatistics::students(const ResultsFilter &filter, const ResultVisitor &visit) const
{
    const Condition c = condition(m_db, filter);
    const QString last = u"MAX(CASE WHEN t = 1 AND rn = 1 THEN ocenka END)"_s;
    const QString sql = u"SELECT fio, gruppa, COUNT(DISTINCT CASE WHEN t = 0 THEN urok END), SUM(t), "_s + last
        + u", MAX(CASE WHEN t = 1 THEN ocenka END), AVG(CASE WHEN t = 1 THEN ocenka END), "_s + MarkBands::sqlMark(last)
        + u", MAX(data) FROM ("
          "SELECT fio, gruppa, urok, ocenka, data, t, ROW_NUMBER() OVER "
          "(PARTITION BY fio, gruppa, t ORDER BY data DESC NULLS LAST, id DESC) AS rn FROM ("
          "SELECT a.fio, a.gruppa, a.urok, a.ocenka, a.data, a.\"код\" AS id, "_s
        + isTest(hasAnswers()) + u" AS t FROM jurnal a WHERE "_s + c.sql()
        + u") b) r GROUP BY fio, gruppa ORDER BY fio, gruppa"_s;
    Query query(m_db, sql, c.values);
    query.visit(studentColumns(), visit);
}

void ResultsStatistics::topics(const ResultsFilter &filter, const ResultVisitor &visit) const
{
    const Condition c = condition(m_db, filter);
    const QList<ResultColumn> columns = topicColumns();
    // One row per topic; there are few topics, so they are merged here.
    QMap<QString, ResultRow> rows;
    {
        Query query(m_db,
            u"SELECT urok, COUNT(DISTINCT CASE WHEN t = 0 THEN fio END), SUM(t), "
            "AVG(CASE WHEN t = 1 THEN ocenka END), NULL FROM (SELECT a.urok, a.fio, a.ocenka, "_s
                + isTest(hasAnswers()) + u" AS t FROM jurnal a WHERE "_s + c.sql()
                + u") b WHERE urok IS NOT NULL GROUP BY urok"_s,
            c.values);
        query.visit(columns, [&](const ResultRow &row) { rows.insert(row.first().toString(), row); });
    }
    QStringList course = courseTopics();
    if (!filter.topic.isEmpty()) {
        course = course.contains(filter.topic) ? QStringList { filter.topic } : QStringList();
    }
    for (const QString &topic : std::as_const(course)) {
        if (!rows.contains(topic)) {
            rows.insert(topic, ResultRow { topic, qint64(0), qint64(0), QVariant(), QVariant() });
        }
    }
    if (!filter.group.isEmpty()) {
        // The group's students (as the journal knows them) without any row
        // for a course topic in the chosen period.
        const Condition students
            = condition(m_db, ResultsFilter { filter.group, filter.student, {}, {}, {} }, WithStudent);
        const Condition opened = condition(m_db, filter, WithStudent);
        Query query(m_db,
            u"SELECT t.urok, s.fio FROM (SELECT DISTINCT urok FROM urok WHERE urok IS NOT NULL) t "
            "CROSS JOIN (SELECT DISTINCT a.fio FROM jurnal a WHERE a.fio IS NOT NULL AND "_s
                + students.sql() + u") s LEFT JOIN (SELECT DISTINCT a.fio, a.urok FROM jurnal a WHERE "_s + opened.sql()
                + u") o ON o.fio = s.fio AND o.urok = t.urok WHERE o.fio IS NULL ORDER BY t.urok, s.fio"_s,
            students.values + opened.values);
        QMap<QString, QStringList> missing;
        while (query.next()) {
            missing[query.value(0).toString()] << query.value(1).toString();
        }
        for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
            const auto row = rows.find(it.key());
            if (row != rows.end()) {
                (*row)[4] = it.value().join(u", "_s);
            }
        }
    }
    for (const ResultRow &row : std::as_const(rows)) {
        visit(row);
    }
}

void ResultsStatistics::questions(const ResultsFilter &filter, const ResultVisitor &visit) const
{
    if (!hasAnswers()) {
        return;
    }
    const Condition c = condition(m_db, filter);
    const QString answers = QLatin1StringView(AnswerRecord::TableName);
    const QString joined = u" FROM "_s + answers + u" o JOIN jurnal a ON a.\"код\" = o.jurnal WHERE "_s + c.sql()
        + u" AND o.vopros > 0"_s;
    const QString strong = QString::number(MarkBands::StrongPoints);
    const QString sql = u"SELECT q.papka, q.vopros, q.drawn, 100.0 * q.right_n / q.drawn, w.vybor, "
                        "CASE WHEN q.strong_n >= 3 AND 2 * q.strong_wrong > q.strong_n THEN 'да' ELSE '' END "
                        "FROM (SELECT o.papka, o.vopros, COUNT(*) AS drawn, "
                        "SUM(CASE WHEN o.vybor = o.verno THEN 1 ELSE 0 END) AS right_n, "
                        "SUM(CASE WHEN a.ocenka >= "_s
        + strong + u" THEN 1 ELSE 0 END) AS strong_n, SUM(CASE WHEN a.ocenka >= "_s + strong
        + u" AND o.vybor <> o.verno THEN 1 ELSE 0 END) AS strong_wrong"_s + joined
        + u" GROUP BY o.papka, o.vopros) q LEFT JOIN (SELECT papka, vopros, vybor, ROW_NUMBER() OVER "
          "(PARTITION BY papka, vopros ORDER BY n DESC, vybor) AS rn FROM (SELECT o.papka, o.vopros, o.vybor, "
          "COUNT(*) AS n"_s
        + joined
        + u" AND o.vybor <> '' AND o.vybor <> o.verno GROUP BY o.papka, o.vopros, o.vybor) x) w "
          "ON w.papka = q.papka AND w.vopros = q.vopros AND w.rn = 1 ORDER BY q.papka, q.vopros"_s;
    Query query(m_db, sql, twice(c.values));
    query.visit(questionColumns(), visit);
}

QList<ResultsStatistics::TestPoint> ResultsStatistics::studentPoints(const ResultsFilter &filter) const
{
    QList<TestPoint> points;
    if (filter.student.isEmpty()) {
        return points;
    }
    const Condition c = condition(m_db, filter);
    Query query(m_db,
        u"SELECT a.data, a.ocenka FROM jurnal a WHERE "_s + c.sql() + u" AND "_s + isTest(hasAnswers())
            + u" = 1 ORDER BY a.data DESC NULLS LAST, a.\"код\" DESC LIMIT "_s + QString::number(MaxPoints),
        c.values);
    while (query.next()) {
        points.prepend({ converted(query.value(0), Kind::Date).toDate(), query.value(1).toInt() });
    }
    return points;
}

QList<ResultsStatistics::TopicMarks> ResultsStatistics::markDistribution(const ResultsFilter &filter) const
{
    QList<TopicMarks> result;
    const Condition c = condition(m_db, filter);
    Query query(m_db,
        u"SELECT urok, mark, COUNT(*) FROM (SELECT a.urok, "_s + MarkBands::sqlMark(u"a.ocenka"_s)
            + u" AS mark FROM jurnal a WHERE "_s + c.sql() + u" AND "_s + isTest(hasAnswers())
            + u" = 1) b WHERE urok IS NOT NULL GROUP BY urok, mark ORDER BY urok"_s,
        c.values);
    while (query.next()) {
        const QString topic = query.value(0).toString();
        if (result.isEmpty() || result.last().topic != topic) {
            result.append({ topic, {} });
        }
        const int mark = query.value(1).toInt();
        if (mark >= 0 && mark <= 5) {
            result.last().counts[size_t(mark)] = query.value(2).toInt();
        }
    }
    return result;
}

QStringList ResultsStatistics::groups() const
{
    QStringList list;
    Query query(m_db, u"SELECT DISTINCT gruppa FROM jurnal WHERE gruppa IS NOT NULL ORDER BY gruppa"_s, {});
    while (query.next()) {
        list << query.value(0).toString();
    }
    return list;
}

QStringList ResultsStatistics::studentNames(const QString &group) const
{
    QStringList list;
    const Condition c = condition(m_db, ResultsFilter { group, {}, {}, {}, {} });
    Query query(m_db,
        u"SELECT DISTINCT a.fio FROM jurnal a WHERE a.fio IS NOT NULL AND "_s + c.sql() + u" ORDER BY a.fio"_s,
        c.values);
    while (query.next()) {
        list << query.value(0).toString();
    }
    return list;
}

QStringList ResultsStatistics::courseTopics() const
{
    QStringList list;
    Query query(m_db, u"SELECT DISTINCT urok FROM urok WHERE urok IS NOT NULL ORDER BY urok"_s, {});
    while (query.next()) {
        list << query.value(0).toString();
    }
    return list;
}
