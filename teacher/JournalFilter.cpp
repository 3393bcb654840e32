#include "JournalFilter.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

FilterClause noPointsClause()
{
    return FilterClause{u"ocenka"_s, QVariant(qint64(0))};
}

} // namespace

JournalFilter::JournalFilter(const QString &name, const QString &group)
{
    if (!name.isEmpty()) {
        m_clauses.append(FilterClause{u"fio"_s, name});
    }
    if (!group.isEmpty()) {
        m_clauses.append(FilterClause{u"gruppa"_s, group});
    }
}

QString JournalFilter::formatClauses(const QList<FilterClause> &clauses)
{
    QStringList parts;
    parts.reserve(clauses.size());
    for (const FilterClause &clause : clauses) {
        if (clause.value.typeId() == QMetaType::QString) {
            QString literal = clause.value.toString();
            literal.replace(u'\'', u"''"_s);
            parts.append(clause.field % u" = '"_s % literal % u'\'');
        } else {
            parts.append(clause.field % u" = "_s % QString::number(clause.value.toLongLong()));
        }
    }
    return parts.join(u" and "_s);
}

QString JournalFilter::purgeText(bool filterOn, const QString &tableFilterText)
{
    const QString points = formatClauses({noPointsClause()});
    if (!filterOn || tableFilterText.isEmpty()) {
        return points;
    }
    return tableFilterText % u" and "_s % points;
}

QList<FilterClause> JournalFilter::purgeClauses(bool filterOn, const QList<FilterClause> &tableClauses)
{
    QList<FilterClause> clauses;
    if (filterOn) {
        clauses = tableClauses;
    }
    clauses.append(noPointsClause());
    return clauses;
}
