/*
 * Tests ColumnStore, a table kept column by column: each text column interns its strings as ids,
 * dates are parsed from ISO bytes, and null is kept apart from an empty value. Rows are built with
 * beginRow(key) followed by one append per column, in column order. value(row, column) reads a
 * cell back as a QVariant that is invalid for null.
 */
#include "ColumnStore.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = ColumnStore::Kind;

// The journal's five columns, at the indexes the tests use: integer key 0, texts 1 and 2, date 3,
// real 4.
ColumnStore journalStore()
{
    ColumnStore store;
    store.setColumns({ { u"код"_s, Kind::Integer, true }, { u"fio"_s, Kind::Text }, { u"gruppa"_s, Kind::Text },
        { u"data"_s, Kind::Date }, { u"ball"_s, Kind::Real } });
    return store;
}

// Appends one full row with the key also stored in column 0 and a fixed 0.5 in the real column.
// The date is passed as raw bytes for appendIsoDate to parse.
void appendRow(ColumnStore &store, qint64 key, std::string_view fio, std::string_view group, std::string_view date)
{
    store.beginRow(key);
    store.appendInteger(0, key);
    store.appendText(1, fio);
    store.appendText(2, group);
    store.appendIsoDate(3, date);
    store.appendReal(4, 0.5);
}

} // namespace

class TestColumnStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsAreInternedPerColumn();
    void dates_data();
    void dates();
    void nullsOfEveryKind();
    void setValueRewritesOneCell();
    void clearRowsForgetsTexts();
    void fieldNamesIgnoreCase();
};

// Within one column a text has one id: the repeated name shares row 0's id and the other name's
// differs. find returns that id, or 0 for a text never stored. The first text stored in the group
// column gets id 1.
void TestColumnStore::textsAreInternedPerColumn()
{
    ColumnStore store = journalStore();
    appendRow(store, 1, "Иванов", "9А", "2026-12-15");
    appendRow(store, 2, "Петров", "Иванов", "2026-12-15");
    appendRow(store, 3, "Иванов", "", "2026-12-15");
    const auto &fio = store.column(1);
    QCOMPARE(fio.ids[0], fio.ids[2]);
    QVERIFY(fio.ids[0] != fio.ids[1]);
    QCOMPARE(fio.find(u"Иванов"), fio.ids[0]);
    QCOMPARE(fio.find(u"Сидоров"), 0u);
    // The same text in another column has that column's own id.
    QCOMPARE(store.column(2).find(u"Иванов"), store.column(2).ids[1]);
    QCOMPARE(store.column(2).find(u"9А"), 1u);
    // An empty text is a text, not null.
    QVERIFY(store.column(2).ids[2] != 0);
    QVERIFY(store.value(2, 2).isValid());
    QCOMPARE(store.value(2, 2).toString(), QString());
    QCOMPARE(store.value(1, 1).toString(), u"Петров"_s);
    // value(1, 0) reads row 1's key column, 2, while key(2) gives row 2's own key, 3.
    QCOMPARE(store.value(1, 0).toLongLong(), 2);
    QCOMPARE(store.key(2), 3);
}

// Only a year-month-day prefix naming a real day is a date, and anything after the day, such as a
// time, is ignored. A short text, a different order, an out-of-range day or month, or a non-digit
// gives null.
void TestColumnStore::dates_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QDate>("expected");

    QTest::addRow("ISO date") << QByteArray("2026-12-15") << QDate(2026, 12, 15);
    QTest::addRow("time of day ignored") << QByteArray("2026-12-15T08:30:00") << QDate(2026, 12, 15);
    // The same bytes as the row before, so a cached parse must give the same day.
    QTest::addRow("same day again") << QByteArray("2026-12-16") << QDate(2026, 12, 16);
    QTest::addRow("short text is null") << QByteArray("2026-12") << QDate();
    QTest::addRow("no date is null") << QByteArray("15.12.2026") << QDate();
    QTest::addRow("impossible day is null") << QByteArray("2026-02-30") << QDate();
    QTest::addRow("impossible month is null") << QByteArray("2026-13-01") << QDate();
    QTest::addRow("leap day") << QByteArray("2028-02-29") << QDate(2028, 2, 29);
    QTest::addRow("letter in the year is null") << QByteArray("2O26-12-15") << QDate();
}

void TestColumnStore::dates()
{
    QFETCH(QByteArray, stored);
    QFETCH(QDate, expected);
    ColumnStore store = journalStore();
    // A valid day before, so a stale cached day would show.
    appendRow(store, 1, "A", "B", "2026-12-16");
    appendRow(store, 2, "A", "B", std::string_view(stored.constData(), size_t(stored.size())));
    QCOMPARE(store.value(1, 3).toDate(), expected);
    // A null date reads back as an invalid QVariant rather than a valid one holding a null QDate.
    QCOMPARE(store.value(1, 3).isValid(), expected.isValid());
    // The earlier row keeps its own day whatever bytes the later row had.
    QCOMPARE(store.value(0, 3).toDate(), QDate(2026, 12, 16));
}

// Row 7 gets appendNull in every column and reads back invalid in each. Row 8, with empty texts,
// reads back valid in each, so empty and null stay apart for every kind.
void TestColumnStore::nullsOfEveryKind()
{
    ColumnStore store = journalStore();
    store.beginRow(7);
    for (size_t i = 0; i < store.columnCount(); ++i) {
        store.appendNull(i);
    }
    appendRow(store, 8, "", "", "2026-01-01");
    for (size_t i = 0; i < store.columnCount(); ++i) {
        QVERIFY2(!store.value(0, i).isValid(), qPrintable(store.column(i).info.name));
        QVERIFY2(store.value(1, i).isValid(), qPrintable(store.column(i).info.name));
    }
}

// Both rows start with the same interned texts. Rewriting row 0's name changes that cell's id
// alone, so row 1 still reads the old name. A default QVariant makes the cell null.
void TestColumnStore::setValueRewritesOneCell()
{
    ColumnStore store = journalStore();
    appendRow(store, 1, "Иванов", "9А", "2026-12-15");
    appendRow(store, 2, "Иванов", "9А", "2026-12-15");
    store.setValue(0, 1, u"Новиков"_s);
    store.setValue(0, 3, QDate(2027, 1, 1));
    store.setValue(0, 4, 2.25);
    store.setValue(0, 2, QVariant());
    QCOMPARE(store.value(0, 1).toString(), u"Новиков"_s);
    QCOMPARE(store.column(1).find(u"Новиков"), store.column(1).ids[0]);
    QCOMPARE(store.value(0, 3).toDate(), QDate(2027, 1, 1));
    QCOMPARE(store.value(0, 4).toDouble(), 2.25);
    QVERIFY(!store.value(0, 2).isValid());
    // The other row keeps its values.
    QCOMPARE(store.value(1, 1).toString(), u"Иванов"_s);
    QCOMPARE(store.value(1, 2).toString(), u"9А"_s);
}

void TestColumnStore::clearRowsForgetsTexts()
{
    ColumnStore store = journalStore();
    appendRow(store, 1, "Иванов", "9А", "2026-12-15");
    // kill marks the row dead without removing it; clearRows then drops all rows and the columns'
    // texts, so find no longer knows the old name.
    store.kill(0);
    QVERIFY(!store.isAlive(0));
    store.clearRows();
    QCOMPARE(store.size(), size_t(0));
    QCOMPARE(store.column(1).find(u"Иванов"), 0u);
    // The byte cache of the last text must not hand back a forgotten id.
    appendRow(store, 2, "Иванов", "9Б", "2026-12-15");
    QCOMPARE(store.value(0, 1).toString(), u"Иванов"_s);
    QCOMPARE(store.value(0, 2).toString(), u"9Б"_s);
    QVERIFY(store.isAlive(0));
}

// Lookup ignores case for Latin and Cyrillic names alike and gives -1 for an unknown field.
void TestColumnStore::fieldNamesIgnoreCase()
{
    const ColumnStore store = journalStore();
    QCOMPARE(store.indexOf(u"FIO"), 1);
    QCOMPARE(store.indexOf(u"Код"), 0);
    QCOMPARE(store.indexOf(u"nosuch"), -1);
}

QTEST_GUILESS_MAIN(TestColumnStore)
#include "tst_columnstore.moc"
