/*
 * Checks JournalFilter, which turns the name and group boxes into equality clauses on fio and
 * gruppa and into the filter text the table shows, and its purge helpers, which add an ocenka=0
 * clause. Each data row is checked in both forms, the clause list and the text. The text is then
 * parsed again with Table::parseFilter to show that both forms describe the same condition.
 */
#include "JournalFilter.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Clauses = QList<FilterClause>;

// Readable failure messages for clause lists.
char *toString(const FilterClause &clause)
{
    // QCOMPARE uses this to print clauses when two lists differ. Each clause prints as "field =
    // value (type)", so a qint64 0 and a string "0" show up as different.
    return QTest::toString(clause.field % u" = "_s % clause.value.toString() % u" ("_s
        % QString::fromLatin1(clause.value.typeName()) % u')');
}

class TestJournalFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromBoxes_data();
    void fromBoxes();
    void purge_data();
    void purge();
};

void TestJournalFilter::fromBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<Clauses>("clauses");
    QTest::addColumn<QString>("text");

    // Empty boxes make no clause and an empty text, and isEmpty() is true.
    QTest::addRow("both empty") << QString() << QString() << Clauses() << QString();
    QTest::addRow("name only") << u"Иванов"_s << QString() << Clauses { { u"fio"_s, u"Иванов"_s } }
                               << u"fio='Иванов'"_s;
    QTest::addRow("group only") << QString() << u"П-21"_s << Clauses { { u"gruppa"_s, u"П-21"_s } }
                                << u"gruppa='П-21'"_s;
    // The name clause always comes before the group clause, both in the list and in the joined
    // text.
    QTest::addRow("both, name first") << u"Петров"_s << u"П-21"_s
                                      << Clauses { { u"fio"_s, u"Петров"_s }, { u"gruppa"_s, u"П-21"_s } }
                                      << u"fio='Петров' and gruppa='П-21'"_s;
    // Only empty boxes are skipped. Blank ones are kept as typed, without trimming, and are quoted
    // like any other value.
    QTest::addRow("blanks are a text") << u"  "_s << u" "_s
                                       << Clauses { { u"fio"_s, u"  "_s }, { u"gruppa"_s, u" "_s } }
                                       << u"fio='  ' and gruppa=' '"_s;
    // A quote must stay inside the literal: doubled, never closing it.
    QTest::addRow("quotes doubled") << u"O'Brien"_s << u"' or ''='"_s
                                    << Clauses { { u"fio"_s, u"O'Brien"_s }, { u"gruppa"_s, u"' or ''='"_s } }
                                    << u"fio='O''Brien' and gruppa=''' or ''''='''"_s;
    // The word "and" inside a value stays part of the quoted literal, so parsing the text back
    // must still give a single fio clause.
    QTest::addRow("and inside a name") << u"a' and fio = 'b"_s << QString()
                                       << Clauses { { u"fio"_s, u"a' and fio = 'b"_s } }
                                       << u"fio='a'' and fio = ''b'"_s;
}

void TestJournalFilter::fromBoxes()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(Clauses, clauses);
    QFETCH(QString, text);

    const JournalFilter filter(name, group);
    QCOMPARE(filter.clauses(), clauses);
    QCOMPARE(filter.text(), text);
    // isEmpty() follows whether any clause was made, not whether the boxes hold visible text.
    QCOMPARE(filter.isEmpty(), clauses.isEmpty());
    // The table reads the text back as exactly these clauses.
    QCOMPARE(Table::parseFilter(filter.text()), clauses);
}

void TestJournalFilter::purge_data()
{
    QTest::addColumn<bool>("filterOn");
    QTest::addColumn<Clauses>("tableClauses");
    QTest::addColumn<Clauses>("purgeClauses");
    QTest::addColumn<QString>("purgeText");

    // The points clause compares against a qint64 0, so parsing "ocenka=0" must give an integer
    // and not the string "0".
    const FilterClause noPoints { u"ocenka"_s, qint64(0) };
    const Clauses name { { u"fio"_s, u"O'Brien"_s } };
    const Clauses both { { u"fio"_s, u"Петров"_s }, { u"gruppa"_s, u"П-21"_s } };

    // With filtering off, the table's clauses are ignored and the purge condition is just
    // ocenka=0.
    QTest::addRow("filter off: whole journal") << false << both << Clauses { noPoints } << u"ocenka=0"_s;
    QTest::addRow("filter on, nothing typed") << true << Clauses() << Clauses { noPoints } << u"ocenka=0"_s;
    // With filtering on, the table's clauses are kept in their order and ocenka=0 is added last,
    // joined with "and".
    QTest::addRow("filter on, name") << true << name << (name + Clauses { noPoints })
                                     << u"fio='O''Brien' and ocenka=0"_s;
    QTest::addRow("filter on, name and group")
        << true << both << (both + Clauses { noPoints }) << u"fio='Петров' and gruppa='П-21' and ocenka=0"_s;
    // The table may still hold an earlier purge's condition; narrowing it
    // again changes nothing about which rows match.
    QTest::addRow("after an earlier purge")
        << true << (name + Clauses { noPoints }) << (name + Clauses { noPoints, noPoints })
        << u"fio='O''Brien' and ocenka=0 and ocenka=0"_s;
}

void TestJournalFilter::purge()
{
    QFETCH(bool, filterOn);
    QFETCH(Clauses, tableClauses);
    QFETCH(Clauses, purgeClauses);
    QFETCH(QString, purgeText);

    QCOMPARE(JournalFilter::purgeClauses(filterOn, tableClauses), purgeClauses);
    // purgeText works on the table's filter as text while purgeClauses works on the clause list.
    // Both must build the same condition, and parsing the text back must return the clauses.
    QCOMPARE(JournalFilter::purgeText(filterOn, Table::filterText(tableClauses)), purgeText);
    QCOMPARE(Table::parseFilter(purgeText), purgeClauses);
}

QTEST_GUILESS_MAIN(TestJournalFilter)
#include "tst_journalfilter.moc"
