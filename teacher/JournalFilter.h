#pragma once

#include "Table.h"

#include <QList>
#include <QString>

// The journal tab's condition on name and group, rebuilt from its two boxes:
// a box that is not empty (blanks count as text) adds a clause, name first,
// then group. Texts stay values (in the text form single-quoted literals with
// inner quotes doubled), so a quote in a name cannot change the meaning of
// the condition.
class JournalFilter {
public:
    JournalFilter() = default;
    JournalFilter(const QString &name, const QString &group);

    const QList<FilterClause> &clauses() const { return m_clauses; }
    QString text() const { return Table::filterText(m_clauses); }
    bool isEmpty() const { return m_clauses.isEmpty(); }

    // The purge of rows without points: the points clause, narrowed by the
    // condition the table holds when filtering is switched on in the tab.
    static QString purgeText(bool filterOn, const QString &tableFilterText);
    static QList<FilterClause> purgeClauses(bool filterOn, const QList<FilterClause> &tableClauses);

private:
    QList<FilterClause> m_clauses;
};
