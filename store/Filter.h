#pragma once

#include "ColumnStore.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

// One field = value comparison of a table filter. The value is a text
// (QString) or a whole number (qint64).
struct FilterClause {
    QString field;
    QVariant value;

    bool operator==(const FilterClause &) const = default;
};

// A filter's text form: clauses "field = 'text'" or "field = 123" joined by
// "and"; fields plain or in brackets. Values are compared as data, never
// spliced into SQL.
namespace Filter {
// Single-quoted literals with inner quotes doubled.
QString text(const QList<FilterClause> &clauses);
// Throws AppError when the text cannot be read.
QList<FilterClause> parse(const QString &text);
} // namespace Filter

// The one test of a row against a filter, resolved against a store's columns
// once: texts become their interned ids, so a scan compares integers. A value
// that cannot be of its column's kind (a text against a number field) matches
// no row. Compile again after rows are added: a text no row held before has
// no id.
class CompiledFilter {
public:
    // Throws AppError "Field '%s' not found".
    CompiledFilter(const ColumnStore &store, const QList<FilterClause> &clauses);

    bool matchesNothing() const { return m_nothing; }
    bool matches(size_t row) const;

private:
    struct Term {
        const ColumnStore::Column *column;
        quint32 id = 0;
        qint64 number = 0;
        double real = 0.0;
        qint32 day = ColumnStore::NullDay;
    };
    std::vector<Term> m_terms;
    bool m_nothing = false;
};
