/*
 * Writes journal rows through a Table, so that a failed write leaves no half-made row pending.
 */
#include "Journal.h"

#include "Table.h"

namespace Journal {

namespace {

// The order is insert, set the five fields, then post. The callback passed to post records the key
// and runs sameTransaction, so both happen inside the row's transaction. If post never calls it,
// -1 is returned.
qint64 write(Table &jurnal, const Row &row, const std::function<void(qint64 key)> &sameTransaction)
{
    qint64 written = -1;
    jurnal.insert();
    try {
        jurnal.setValue(Field::Date, row.date);
        jurnal.setValue(Field::Name, row.name);
        jurnal.setValue(Field::Group, row.group);
        jurnal.setValue(Field::Topic, row.topic);
        jurnal.setValue(Field::Points, row.points);
        jurnal.post([&](qint64 key) {
            written = key;
            if (sameTransaction) {
                sameTransaction(key);
            }
        });
    } catch (...) {
        // A failed post has cancelled already; a failed assignment has not.
        jurnal.cancel();
        throw;
    }
    return written;
}

} // namespace

void writeVisit(Table &jurnal, const QString &topic, const QString &name, const QString &group)
{
    // A visit is a row with 0 points dated today.
    write(jurnal, Row { topic, name, group, 0, QDate::currentDate() }, {});
}

qint64 writeResult(Table &jurnal, const Row &row, const std::function<void(qint64 key)> &sameTransaction)
{
    return write(jurnal, row, sameTransaction);
}

} // namespace Journal
