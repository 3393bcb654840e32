#include "ResultsStatistics.h"

#include "AnswerRecord.h"
#include "AppError.h"
#include "CourseDatabase.h"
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

// The journal (alias a) joined with the first recorded answer of its row
// (alias z), and the test flag over them: 1 for a test, 0 for a visit. A row
// with points is a test; a row without is one only when answers were
// recorded for it, which rows older than the first recorded answers cannot
// have. A join, not a subquery, so that the flag costs one lookup a row
// however often it is used.
QString journalWithAnswers(bool answers)
{
    if (!answers) {
        return u"jurnal a"_s;
    }
    return u"jurnal a LEFT JOIN %1 z ON z.jurnal = a.\"код\" AND z.slot = 1 AND a.ocenka = 0 "
           "AND a.\"код\" >= (SELECT MIN(jurnal) FROM %1)"_s.arg(QLatin1StringView(AnswerRecord::TableName));
}

QString isTest(bool answers)
{
    return answers ? u"CASE WHEN a.ocenka > 0 OR z.jurnal IS NOT NULL THEN 1 ELSE 0 END"_s
                   : u"CASE WHEN a.ocenka > 0 THEN 1 ELSE 0 END"_s;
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

namespace {

// "date#key#points", the key padded to a fixed width: the greatest is the
// last test, found without sorting the rows.
const QString TestOrder = u"format('%s#%12s#%s', a.data, a.\"код\", a.ocenka)"_s;

int pointsOf(const QString &testOrder, bool *ok)
{
    return testOrder.section(u'#', 2).trimmed().toInt(ok);
}

// Results of 0 % are tests without points: told from visits by their
// recorded answers. They are few, so they are fetched apart (through the
// index of each run's first answer) and added to the sums of the journal's
// rows with points, which need no look-up per row.
struct ZeroTest {
    QString group;
    QString student;
    QString topic;
    QString order;
};

QList<ZeroTest> zeroTests(const QSqlDatabase &db, bool answers, const Condition &c)
{
    QList<ZeroTest> list;
    if (!answers) {
        return list;
    }
    Query query(db,
        u"SELECT a.gruppa, a.fio, a.urok, "_s + TestOrder
            + u" FROM %1 z CROSS JOIN jurnal a "
              "WHERE a.\"код\" = z.jurnal AND z.slot = 1 AND a.ocenka = 0 AND "_s.arg(
                  QLatin1StringView(AnswerRecord::TableName))
            + c.sql(),
        c.values);
    while (query.next()) {
        list.append({ query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString() });
    }
    return list;
}

} // namespace

bool ResultsStatistics::prepared() const
{
    return CourseDatabase::hasResultIndex(m_db) && (!hasAnswers() || AnswerRecord::hasQuestionIndex(m_db));
}

void ResultsStatistics::prepare()
{
    try {
        CourseDatabase::createResultIndex(m_db);
        if (hasAnswers()) {
            AnswerRecord::ensureQuestionIndex(m_db);
        }
    } catch (const AppError &e) {
        throw AppError(u"Не удаётся подготовить журнал: %1"_s.arg(e.message()));
    }
}

void ResultsStatistics::students(const ResultsFilter &filter, const ResultVisitor &visit) const
{
    const Condition c = condition(m_db, filter);
    struct Zeros {
        qint64 count = 0;
        QString last;
    };
    QHash<std::pair<QString, QString>, Zeros> zeros;
    for (const ZeroTest &z : zeroTests(m_db, hasAnswers(), c)) {
        Zeros &entry = zeros[{ z.group, z.student }];
        ++entry.count;
        entry.last = qMax(entry.last, z.order);
    }
    // Topics opened counts every topic with a row: a test is taken in an open
    // topic. Grouped per topic in the index's order first, then per student
    // and sorted: cheaper than counting distinct topics, and a server would
    // otherwise sort the journal by name.
    Query query(m_db,
        u"SELECT fio, gruppa, COUNT(urok), SUM(tests), MAX(lastorder), MAX(best), SUM(points), MAX(lastday) FROM ("
        "SELECT a.gruppa, a.fio, a.urok, SUM(CASE WHEN a.ocenka > 0 THEN 1 ELSE 0 END) AS tests, "
        "MAX(CASE WHEN a.ocenka > 0 THEN "_s
            + TestOrder
            + u" END) AS lastorder, MAX(CASE WHEN a.ocenka > 0 THEN a.ocenka END) AS best, "
              "SUM(CASE WHEN a.ocenka > 0 THEN a.ocenka ELSE 0 END) AS points, MAX(a.data) AS lastday FROM jurnal a WHERE "_s
            + c.sql() + u" GROUP BY a.gruppa, a.fio, a.urok) s GROUP BY gruppa, fio ORDER BY fio, gruppa"_s,
        c.values);
    const QList<ResultColumn> columns = studentColumns();
    const ResultColumn text { {}, Kind::Text, 0 };
    const ResultColumn integer { {}, Kind::Integer, 0 };
    const QList<ResultColumn> read { columns[0], columns[1], columns[2], integer, text, integer, integer, columns[8] };
    query.visit(read, [&](const ResultRow &row) {
        const Zeros zero = zeros.value({ row[1].toString(), row[0].toString() });
        const qint64 tests = row[3].toLongLong() + zero.count;
        const QString lastOrder = qMax(row[4].toString(), zero.last);
        QVariant last;
        QVariant mark;
        bool ok = false;
        if (const int points = pointsOf(lastOrder, &ok); ok) {
            last = qint64(points);
            mark = qint64(MarkBands::markForPoints(points));
        }
        const QVariant best = row[5].isNull() && zero.count > 0 ? QVariant(qint64(0)) : row[5];
        const QVariant average = tests > 0 ? QVariant(row[6].toDouble() / double(tests)) : QVariant();
        visit(ResultRow { row[0], row[1], row[2], tests, last, best, average, mark, row[7] });
    });
}

void ResultsStatistics::topics(const ResultsFilter &filter, const ResultVisitor &visit) const
{
    const Condition c = condition(m_db, filter);
    QHash<QString, qint64> zeros;
    for (const ZeroTest &z : zeroTests(m_db, hasAnswers(), c)) {
        ++zeros[z.topic];
    }
    // One row per topic; there are few topics, so they are merged here. The
    // inner grouping follows the journal's index, the outer one is small.
    QMap<QString, ResultRow> rows;
    {
        Query query(m_db,
            u"SELECT urok, COUNT(*), SUM(tests), SUM(points) FROM ("
            "SELECT a.gruppa, a.fio, a.urok, SUM(CASE WHEN a.ocenka > 0 THEN 1 ELSE 0 END) AS tests, "
            "SUM(CASE WHEN a.ocenka > 0 THEN a.ocenka ELSE 0 END) AS points FROM jurnal a WHERE "_s
                + c.sql() + u" GROUP BY a.gruppa, a.fio, a.urok) s WHERE urok IS NOT NULL GROUP BY urok"_s,
            c.values);
        const ResultColumn integer { {}, Kind::Integer, 0 };
        query.visit({ topicColumns()[0], integer, integer, integer }, [&](const ResultRow &row) {
            const QString topic = row[0].toString();
            const qint64 tests = row[2].toLongLong() + zeros.value(topic);
            const QVariant average = tests > 0 ? QVariant(row[3].toDouble() / double(tests)) : QVariant();
            rows.insert(topic, ResultRow { topic, row[1], tests, average, QVariant() });
        });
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
        // The group's students (as the journal knows them) without any row
        // for a course topic in the chosen period: a loose scan of the
        // journal's index lists them, one seek per student and topic finds
        // whether they opened it.
        const Condition opened = condition(m_db, filter, WithStudent);
        QString students = u"WITH RECURSIVE s(fio) AS (SELECT MIN(fio) FROM jurnal WHERE gruppa = ? UNION ALL "
                           "SELECT (SELECT MIN(a.fio) FROM jurnal a WHERE a.gruppa = ? AND a.fio > s.fio) FROM s "
                           "WHERE s.fio IS NOT NULL)"_s;
        QVariantList values { filter.group, filter.group };
        if (!filter.student.isEmpty()) {
            students = u"WITH s(fio) AS (SELECT DISTINCT fio FROM jurnal WHERE gruppa = ? AND fio = ?)"_s;
            values = { filter.group, filter.student };
        }
        Query query(m_db,
            students
                + u" SELECT t.urok, s.fio FROM (SELECT DISTINCT urok FROM urok WHERE urok IS NOT NULL) t "
                  "CROSS JOIN s WHERE s.fio IS NOT NULL AND NOT EXISTS (SELECT 1 FROM jurnal a "
                  "WHERE a.fio = s.fio AND a.urok = t.urok AND "_s
                + opened.sql() + u") ORDER BY t.urok, s.fio"_s,
            values + opened.values);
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
    // One pass counts each letter given to each question, by all runs and by
    // strong ones; the per-question figures are summed up here. The runs the
    // filter lets through (their first answers) are listed once; the answers
    // are then read in the order of the index of questions, so that counting
    // needs no sort ("+" keeps the run's index from being used instead).
    const auto answers = QLatin1StringView(AnswerRecord::TableName);
    Query query(m_db,
        u"WITH runs AS (SELECT a.\"код\" AS k, CASE WHEN a.ocenka >= %1 THEN 1 ELSE 0 END AS strong "
        "FROM %2 f CROSS JOIN jurnal a WHERE f.slot = 1 AND a.\"код\" = f.jurnal AND "_s.arg(MarkBands::StrongPoints)
                .arg(answers)
            + c.sql()
            + u") SELECT o.papka, o.vopros, o.vybor, o.verno, COUNT(*), "
              "SUM(CASE WHEN o.jurnal IN (SELECT k FROM runs WHERE strong = 1) THEN 1 ELSE 0 END) "
              "FROM %1 o WHERE +o.jurnal IN (SELECT k FROM runs) AND o.vopros > 0 "
              "GROUP BY o.papka, o.vopros, o.vybor, o.verno ORDER BY o.papka, o.vopros"_s.arg(answers),
        c.values);
    struct Question {
        QString folder;
        qint64 number = 0;
        qint64 drawn = 0;
        qint64 right = 0;
        qint64 strong = 0;
        qint64 strongWrong = 0;
        QMap<QString, qint64> wrongLetters;
    };
    const auto report = [&](const Question &q) {
        QVariant letter;
        qint64 most = 0;
        for (auto it = q.wrongLetters.cbegin(); it != q.wrongLetters.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                letter = it.key();
            }
        }
        const bool keyError = q.strong >= 3 && 2 * q.strongWrong > q.strong;
        visit(ResultRow { q.folder, q.number, q.drawn, 100.0 * double(q.right) / double(q.drawn), letter,
            keyError ? u"да"_s : QString(u""_s) });
    };
    Question current;
    while (query.next()) {
        const QString folder = query.value(0).toString();
        const qint64 number = query.value(1).toLongLong();
        if (current.drawn > 0 && (folder != current.folder || number != current.number)) {
            report(current);
            current = Question();
        }
        current.folder = folder;
        current.number = number;
        const QString chosen = query.value(2).toString();
        const bool right = chosen == query.value(3).toString();
        const qint64 n = query.value(4).toLongLong();
        const qint64 strong = query.value(5).toLongLong();
        current.drawn += n;
        current.strong += strong;
        if (right) {
            current.right += n;
        } else {
            current.strongWrong += strong;
            if (!chosen.isEmpty()) {
                current.wrongLetters[chosen] += n;
            }
        }
    }
    if (current.drawn > 0) {
        report(current);
    }
}

QList<ResultsStatistics::TestPoint> ResultsStatistics::studentPoints(const ResultsFilter &filter) const
{
    QList<TestPoint> points;
    if (filter.student.isEmpty()) {
        return points;
    }
    const Condition c = condition(m_db, filter);
    Query query(m_db,
        u"SELECT a.data, a.ocenka FROM "_s + journalWithAnswers(hasAnswers()) + u" WHERE "_s + c.sql() + u" AND "_s
            + isTest(hasAnswers()) + u" = 1 ORDER BY a.data DESC NULLS LAST, a.\"код\" DESC LIMIT "_s
            + QString::number(MaxPoints),
        c.values);
    while (query.next()) {
        points.prepend({ converted(query.value(0), Kind::Date).toDate(), query.value(1).toInt() });
    }
    return points;
}

QList<ResultsStatistics::TopicMarks> ResultsStatistics::markDistribution(const ResultsFilter &filter) const
{
    const Condition c = condition(m_db, filter);
    // Counted per mark in columns, so that the inner grouping follows the
    // journal's index; the outer one is small.
    QStringList inner;
    QStringList outer;
    for (int mark = 0; mark <= 5; ++mark) {
        inner << u"SUM(CASE WHEN mark = %1 THEN 1 ELSE 0 END) AS m%1"_s.arg(mark);
        outer << u"SUM(m%1)"_s.arg(mark);
    }
    Query query(m_db,
        u"SELECT urok, "_s + outer.join(u", "_s) + u" FROM (SELECT gruppa, fio, urok, "_s + inner.join(u", "_s)
            + u" FROM (SELECT a.gruppa, a.fio, a.urok, "_s + MarkBands::sqlMark(u"a.ocenka"_s)
            + u" AS mark FROM jurnal a WHERE "_s + c.sql()
            + u" AND a.ocenka > 0) b GROUP BY gruppa, fio, urok) s WHERE urok IS NOT NULL GROUP BY urok"_s,
        c.values);
    QMap<QString, TopicMarks> topics;
    while (query.next()) {
        TopicMarks &topic = topics[query.value(0).toString()];
        topic.topic = query.value(0).toString();
        for (int mark = 0; mark <= 5; ++mark) {
            topic.counts[size_t(mark)] = query.value(mark + 1).toInt();
        }
    }
    for (const ZeroTest &z : zeroTests(m_db, hasAnswers(), c)) {
        if (!z.topic.isEmpty()) {
            TopicMarks &topic = topics[z.topic];
            topic.topic = z.topic;
            ++topic.counts[0];
        }
    }
    return topics.values();
}

namespace {

// The groups in the journal, one index seek each (a loose scan of the
// journal's index, instead of reading all its rows).
const QString GroupList = u"g(gruppa) AS (SELECT MIN(gruppa) FROM jurnal UNION ALL "
                          "SELECT (SELECT MIN(a.gruppa) FROM jurnal a WHERE a.gruppa > g.gruppa) FROM g "
                          "WHERE g.gruppa IS NOT NULL)"_s;

} // namespace

QStringList ResultsStatistics::groups() const
{
    QStringList list;
    Query query(m_db,
        u"WITH RECURSIVE "_s + GroupList + u" SELECT gruppa FROM g WHERE gruppa IS NOT NULL ORDER BY gruppa"_s, {});
    while (query.next()) {
        list << query.value(0).toString();
    }
    return list;
}

QStringList ResultsStatistics::studentNames(const QString &group) const
{
    QStringList list;
    // The students of each group, one index seek each; without a group, those
    // of every group and of rows without one.
    const QString students = u"s(gruppa, fio) AS (SELECT g.gruppa, (SELECT MIN(a.fio) FROM jurnal a "
                             "WHERE a.gruppa = g.gruppa) FROM g WHERE g.gruppa IS NOT NULL UNION ALL "
                             "SELECT s.gruppa, (SELECT MIN(a.fio) FROM jurnal a WHERE a.gruppa = s.gruppa "
                             "AND a.fio > s.fio) FROM s WHERE s.fio IS NOT NULL)"_s;
    if (group.isEmpty()) {
        Query query(m_db,
            u"WITH RECURSIVE "_s + GroupList + u", "_s + students
                + u" SELECT fio FROM s WHERE fio IS NOT NULL UNION "
                  "SELECT fio FROM jurnal WHERE gruppa IS NULL AND fio IS NOT NULL ORDER BY 1"_s,
            {});
        while (query.next()) {
            list << query.value(0).toString();
        }
    } else {
        Query query(m_db,
            u"WITH RECURSIVE g(gruppa) AS (SELECT CAST(? AS VARCHAR(50))), "_s + students
                + u" SELECT fio FROM s WHERE fio IS NOT NULL ORDER BY fio"_s,
            { group });
        while (query.next()) {
            list << query.value(0).toString();
        }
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
