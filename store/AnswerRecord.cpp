/*
 * Writes the answers of a test run into the otvety table, creating the table on first use.
 * ensureTable creates the table and, only when it made it, the question index; write calls
 * ensureTable and then inserts one row per answer through a single prepared statement, storing
 * answer codes as letters. Any SQL failure becomes an AppError with the reason passed through
 * SystemReason::explain.
 */
#include "AnswerRecord.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "SystemReason.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace AnswerRecord {

QString letter(int code)
{
    // Codes outside 1..5 give the empty text; for example 3 gives 'A' + 2, so "C".
    return code >= 1 && code <= 5 ? QString(QChar(u'A' + (code - 1))) : QString(u""_s);
}

bool exists(const QSqlDatabase &db)
{
    // Matched case-insensitively, so a table stored as "OTVETY" also counts.
    return db.tables().contains(QLatin1StringView(TableName), Qt::CaseInsensitive);
}

namespace {
constexpr auto QuestionIndex = "otvety_voprosy";
}

bool hasQuestionIndex(const QSqlDatabase &db)
{
    return CourseDatabase::hasIndex(db, QString::fromLatin1(QuestionIndex));
}

void ensureQuestionIndex(QSqlDatabase &db)
{
    QSqlQuery query(db);
    // IF NOT EXISTS makes a repeated call harmless when the index is already there.
    if (!query.exec(u"CREATE INDEX IF NOT EXISTS %1 ON %2 (papka, vopros, vybor, verno, jurnal)"_s.arg(
            QLatin1StringView(QuestionIndex), QLatin1StringView(TableName)))) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
}

void ensureTable(QSqlDatabase &db)
{
    // An old table gets its index of questions from the results view, not
    // inside a student's write.
    const bool created = !exists(db);
    QSqlQuery query(db);
    // Deleting a journal row takes its answers along.
    if (!query.exec(u"CREATE TABLE IF NOT EXISTS %1 ("
                    "jurnal INTEGER NOT NULL REFERENCES jurnal(\"код\") ON DELETE CASCADE, "
                    "slot INTEGER NOT NULL, papka VARCHAR(250) NOT NULL, vopros INTEGER NOT NULL, "
                    "vybor VARCHAR(1) NOT NULL, verno VARCHAR(1) NOT NULL, "
                    "PRIMARY KEY (jurnal, slot))"_s.arg(QLatin1StringView(TableName)))) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    if (created) {
        ensureQuestionIndex(db);
    }
}

void write(QSqlDatabase &db, qint64 journalKey, const QString &testFolder, const QList<Answer> &answers)
{
    ensureTable(db);
    QSqlQuery query(db);
    if (!query.prepare(u"INSERT INTO %1 (jurnal, slot, papka, vopros, vybor, verno) VALUES (?, ?, ?, ?, ?, ?)"_s.arg(
            QLatin1StringView(TableName)))) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    // Bind values must be added in the order of the column list above; a repeated slot for the
    // same journal row breaks the primary key and throws mid-loop, leaving earlier rows to the
    // caller's transaction.
    for (const Answer &a : answers) {
        query.addBindValue(journalKey);
        query.addBindValue(a.slot);
        query.addBindValue(testFolder);
        query.addBindValue(a.question);
        query.addBindValue(letter(a.chosen));
        query.addBindValue(letter(a.correct));
        if (!query.exec()) {
            throw AppError(SystemReason::explain(query.lastError().text()));
        }
    }
}

} // namespace AnswerRecord
