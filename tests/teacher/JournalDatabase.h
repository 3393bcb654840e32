#pragma once

#include "CourseDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// Creates a course database at path holding the tables and the journal rows
// that insertSql adds; returns the failure's text, empty on success.
inline QString createJournalDatabase(const QString &path, const QString &insertSql)
{
    const QString connection = QStringLiteral("journal-setup");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            CourseDatabase::createSchema(db);
            QSqlQuery query(db);
            if (!query.exec(insertSql)) {
                failure = query.lastError().text();
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return failure;
}
