/*
 * Builds the journal's name and group clauses from the tab's boxes, and the condition for purging
 * rows that have no points. The purge condition is always the points clause, preceded by the
 * table's own condition only when filtering is on.
 */
#include "JournalFilter.h"

using namespace Qt::StringLiterals;

namespace {

FilterClause noPointsClause()
{
    // The zero is stored as an integer variant rather than as text, so ocenka is matched against
    // the number 0.
    return FilterClause { u"ocenka"_s, QVariant(qint64(0)) };
}

} // namespace

JournalFilter::JournalFilter(const QString &name, const QString &group)
{
    if (!name.isEmpty()) {
        m_clauses.append(FilterClause { u"fio"_s, name });
    }
    if (!group.isEmpty()) {
        m_clauses.append(FilterClause { u"gruppa"_s, group });
    }
}

QString JournalFilter::purgeText(bool filterOn, const QString &tableFilterText)
{
    const QString points = Table::filterText({ noPointsClause() });
    if (!filterOn || tableFilterText.isEmpty()) {
        return points;
    }
    // With filtering on and a non-empty table text T, the result is T, then " and ", then the
    // points text; in every other case it is the points text alone.
    return tableFilterText % u" and "_s % points;
}

QList<FilterClause> JournalFilter::purgeClauses(bool filterOn, const QList<FilterClause> &tableClauses)
{
    QList<FilterClause> clauses;
    if (filterOn) {
        clauses = tableClauses;
    }
    // The points clause always comes last, after any clauses copied from the table.
    clauses.append(noPointsClause());
    return clauses;
}
