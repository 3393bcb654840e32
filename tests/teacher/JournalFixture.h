#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// A small journal for the journal tab's tests: keys 1..7, two groups, a name
// with a quote, row 6 without points and row 5 a test scored 0 per cent.
using Keys = QList<qint64>;

inline const QString JournalFixtureRows = QStringLiteral(R"(INSERT INTO jurnal (fio, gruppa, urok, ocenka, data) VALUES
    ('Иванов', 'П-21', 'Закон Ома', 0, '2024-03-01'),
    ('Иванов', 'П-21', 'Закон Ома', 80, '2024-03-01'),
    ('Петров', 'П-21', 'Закон Ома', 0, '2024-03-02'),
    ('O''Brien', 'П-22', 'Закон Ома', 0, '2024-03-02'),
    ('O''Brien', 'П-22', 'Цепи', 0, '2024-03-03'),
    ('Петров', 'П-22', 'Цепи', NULL, '2024-03-03'),
    ('Сидоров', 'П-22', 'Цепи', 95, '2024-03-04'))");

inline const Keys AllJournalKeys { 1, 2, 3, 4, 5, 6, 7 };

// The keys of the journal rows as the database file holds them.
inline Keys storedJournalKeys(const QSqlDatabase &db)
{
    Keys keys;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT \"код\" FROM jurnal ORDER BY 1"))) {
        return { -1 };
    }
    while (q.next()) {
        keys.append(q.value(0).toLongLong());
    }
    return keys;
}
