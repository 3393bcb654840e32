#pragma once

#include <QDate>
#include <QString>

#include <functional>

class Table;

// The journal's rows are written here and nowhere else: each is whole or not
// there, and a refused one leaves the table browsing, with nothing pending.
namespace Journal {

// The journal's fields.
namespace Field {
inline const QString Key = QStringLiteral("код");
inline const QString Topic = QStringLiteral("urok");
inline const QString Date = QStringLiteral("data");
inline const QString Points = QStringLiteral("ocenka");
inline const QString Name = QStringLiteral("fio");
inline const QString Group = QStringLiteral("gruppa");
} // namespace Field

struct Row {
    QString topic;
    QString name;
    QString group;
    qint64 points = 0;
    QDate date = QDate::currentDate();
};

// A topic opened: a row with no points. Throws AppError when refused.
void writeVisit(Table &jurnal, const QString &topic, const QString &name, const QString &group);

// A test finished. sameTransaction, when given, runs with the new row's key
// inside the row's transaction, for rows that belong with it: the result and
// they are written together or not at all. Throws AppError when refused.
qint64 writeResult(Table &jurnal, const Row &row, const std::function<void(qint64 key)> &sameTransaction = {});

} // namespace Journal
