#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The answers of a recorded test run, kept beside the journal in table
// otvety: one row per slot, tied to the journal row of the result. Courses
// made before answers were recorded have no such table until the first run
// is recorded.
namespace AnswerRecord {

inline constexpr auto TableName = "otvety";

struct Answer {
    int slot = 0;
    int question = 0;
    int chosen = 0; // answer codes: 0 none, 1..5 for A..E
    int correct = 0;
};

// "A".."E" for codes 1..5, the empty text otherwise.
QString letter(int code);

bool exists(const QSqlDatabase &db);
// Creates the table, its index of runs and its index of questions when the
// course has none yet.
void ensureTable(QSqlDatabase &db);
// The index the per-question figures are grouped by; tables made before it
// get it when the teacher first looks at the figures.
bool hasQuestionIndex(const QSqlDatabase &db);
void ensureQuestionIndex(QSqlDatabase &db);
// Writes the answers of the journal row; the caller holds the transaction
// that writes the row itself, so that both are kept or neither.
void write(QSqlDatabase &db, qint64 journalKey, const QString &testFolder, const QList<Answer> &answers);

} // namespace AnswerRecord
