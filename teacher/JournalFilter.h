#pragma once

#include "Table.h"

#include <QList>
#include <QString>

// The journal tab's condition on name and group, rebuilt from its two boxes:
// a box that is not empty (blanks count as text) adds "field = 'text'", name
// first, then group, joined by "and". Texts are always literals, so a quote
// in a name cannot change the meaning of the condition.
class JournalFilter {
public:
    JournalFilter() = default;
    JournalFilter(const QString &name, const QString &group);

    const QList<FilterClause> &clauses() const { return m_clauses; }
    QString text() const { return formatClauses(m_clauses); }
    bool isEmpty() const { return m_clauses.isEmpty(); }

    // The purge of rows without points: the points clause, narrowed by the
    // condition the table holds when filtering is switched on in the tab.
    static QString purgeText(bool filterOn, const QString &tableFilterText);
    static QList<FilterClause> purgeClauses(bool filterOn, const QList<FilterClause> &tableClauses);

    // The table's filter syntax for clauses: single-quoted texts with inner
    // quotes doubled, whole numbers bare, joined by " and ".
    static QString formatClauses(const QList<FilterClause> &clauses);

private:
    QList<FilterClause> m_clauses;
};
