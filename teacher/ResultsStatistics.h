#pragma once

#include "ResultColumns.h"
#include "ResultsFilter.h"
#include "Table.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <array>

// The results of a class, computed by the database over the journal (rows are
// grouped and counted there, never read into memory one by one). The SQL runs
// on SQLite and PostgreSQL alike. A journal row counts as a test when it has
// points, or when answers were recorded for it; otherwise it is a visit.
class ResultsStatistics {
public:
    explicit ResultsStatistics(QSqlDatabase db);

    // Whether the indexes the figures are grouped by are there; prepare()
    // builds the missing ones, which takes seconds over a million rows of an
    // old course (a new one has them). Every query works without them.
    bool prepared() const;
    void prepare();

    // Whether the course records answers (courses made before it did not).
    bool hasAnswers() const;

    static QList<ResultColumn> journalColumns();
    static QList<ResultColumn> studentColumns();
    static QList<ResultColumn> topicColumns();
    static QList<ResultColumn> questionColumns();

    // The journal rows the filter and these further clauses of the journal
    // tab let through, in the journal's order, streamed to the visitor.
    void journal(const ResultsFilter &filter, const QList<FilterClause> &clauses, const ResultVisitor &visit) const;
    // Per student: topics opened (visited or tested), tests taken, last, best and average
    // points, the mark of the last test, the last activity date.
    void students(const ResultsFilter &filter, const ResultVisitor &visit) const;
    // Per topic (the course's topics and those in the journal): students who
    // opened it, tests taken, average points, and, when a group is chosen,
    // the students of that group who have not opened it.
    void topics(const ResultsFilter &filter, const ResultVisitor &visit) const;
    // Per test folder and question: how often drawn, the share answered
    // right, the wrong letter chosen most and whether strong students mostly
    // get it wrong (a likely key error).
    void questions(const ResultsFilter &filter, const ResultVisitor &visit) const;

    struct TestPoint {
        QDate date;
        int points = 0;
    };
    // The chosen student's tests in the order taken (at most MaxPoints, the latest).
    static constexpr int MaxPoints = 500;
    QList<TestPoint> studentPoints(const ResultsFilter &filter) const;

    struct TopicMarks {
        QString topic;
        std::array<int, 6> counts {}; // tests per mark 0..5
    };
    QList<TopicMarks> markDistribution(const ResultsFilter &filter) const;

    // Choices for the filter boxes.
    QStringList groups() const;
    QStringList studentNames(const QString &group) const;
    QStringList courseTopics() const;

private:
    QSqlDatabase m_db;
};
