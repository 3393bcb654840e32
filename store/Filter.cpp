/*
 * Converts table filters between their text form and clause lists, and compiles clauses against a
 * ColumnStore for row scans. Filter::text writes what Filter::parse reads back: numbers bare,
 * texts single-quoted with quotes doubled. CompiledFilter resolves each clause once to a column
 * and a comparable value. Any value that cannot exist in its column sets a flag that makes every
 * row fail.
 */
#include "Filter.h"

#include "AppError.h"

#include <QDate>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Filter {

QString text(const QList<FilterClause> &clauses)
{
    QStringList parts;
    for (const FilterClause &clause : clauses) {
        // Only integer types are written bare; any other value, a double or date included, is
        // written as quoted text.
        const bool number = clause.value.typeId() == QMetaType::Int || clause.value.typeId() == QMetaType::LongLong
            || clause.value.typeId() == QMetaType::UInt || clause.value.typeId() == QMetaType::ULongLong;
        QString literal;
        if (number) {
            literal = QString::number(clause.value.toLongLong());
        } else {
            literal = clause.value.toString();
            // Quotes are doubled: O'Neil becomes 'O''Neil'.
            literal.replace(u'\'', u"''"_s);
            literal = u'\'' + literal + u'\'';
        }
        parts.append(clause.field + u'=' + literal);
    }
    return parts.join(u" and "_s);
}

QList<FilterClause> parse(const QString &text)
{
    QList<FilterClause> clauses;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Every syntax error gives the same message quoting the whole text.
    auto fail = [&]() -> AppError { return AppError(u"Ошибка в условии фильтра: %1"_s.arg(text)); };
    auto skipBlanks = [&] {
        while (i < n && text.at(i).isSpace()) {
            ++i;
        }
    };
    skipBlanks();
    if (i == n) {
        return clauses;
    }
    while (true) {
        skipBlanks();
        // Field name, plain or in brackets.
        QString field;
        // A bracketed name runs to the first ], so it may hold spaces but not ].
        if (i < n && text.at(i) == u'[') {
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0) {
                throw fail();
            }
            field = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype start = i;
            // A plain name is letters, digits and underscores; a name that starts with anything
            // else comes out empty and is refused.
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'_')) {
                ++i;
            }
            field = text.mid(start, i - start);
        }
        if (field.isEmpty()) {
            throw fail();
        }
        skipBlanks();
        if (i >= n || text.at(i) != u'=') {
            throw fail();
        }
        ++i;
        skipBlanks();
        if (i >= n) {
            throw fail();
        }
        QVariant value;
        if (text.at(i) == u'\'') {
            QString literal;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == u'\'') {
                    // Two quotes in a row stand for one quote in the value; a single quote ends
                    // it.
                    if (i + 1 < n && text.at(i + 1) == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                literal += text.at(i);
                ++i;
            }
            if (!closed) {
                throw fail();
            }
            value = literal;
        } else {
            const qsizetype start = i;
            // An unquoted value is an optional sign then digits. A lone "-" or a bare word gives
            // text that toLongLong cannot read, and it is refused.
            if (text.at(i) == u'-' || text.at(i) == u'+') {
                ++i;
            }
            while (i < n && text.at(i).isDigit()) {
                ++i;
            }
            bool ok = false;
            const qint64 number = text.mid(start, i - start).toLongLong(&ok);
            if (!ok) {
                throw fail();
            }
            value = number;
        }
        clauses.append({ field, value });
        skipBlanks();
        if (i == n) {
            break;
        }
        // Clauses are joined by "and" in any letter case, followed by a blank; an "and" at the
        // very end or one glued to the next field is refused. Example: "[my field] = 'a''b' and
        // n=-3" gives (my field, a'b) and (n, -3).
        if (text.mid(i, 3).compare(u"and"_s, Qt::CaseInsensitive) != 0 || i + 3 >= n || !text.at(i + 3).isSpace()) {
            throw fail();
        }
        i += 3;
    }
    return clauses;
}

} // namespace Filter

// Unknown fields throw at once. Values that cannot match are only recorded in m_nothing, so the
// filter still builds and selects nothing.
CompiledFilter::CompiledFilter(const ColumnStore &store, const QList<FilterClause> &clauses)
{
    for (const FilterClause &clause : clauses) {
        const int field = store.indexOf(clause.field);
        if (field < 0) {
            throw AppError(u"Field '%1' not found"_s.arg(clause.field));
        }
        const ColumnStore::Column &c = store.column(size_t(field));
        Term t { &c };
        bool ok = true;
        switch (c.info.kind) {
        case ColumnStore::Kind::Text:
            t.id = c.find(clause.value.toString());
            // Id 0 means the text is not held anywhere in the column, so no row can equal it.
            ok = t.id != 0;
            break;
        case ColumnStore::Kind::Integer:
            t.number = clause.value.toLongLong(&ok);
            break;
        case ColumnStore::Kind::Real:
            t.real = clause.value.toDouble(&ok);
            break;
        // A date is taken as a QDate, or else parsed from ISO text such as 2024-03-05.
        case ColumnStore::Kind::Date: {
            QDate date = clause.value.toDate();
            if (!date.isValid()) {
                date = QDate::fromString(clause.value.toString(), Qt::ISODate);
            }
            ok = date.isValid();
            t.day = qint32(date.toJulianDay());
            break;
        }
        }
        // One impossible clause is enough: the clauses are joined by and.
        m_nothing = m_nothing || !ok;
        m_terms.push_back(t);
    }
}

bool CompiledFilter::matches(size_t row) const
{
    // With no terms the loop passes, so an empty clause list matches every row.
    if (m_nothing) {
        return false;
    }
    for (const Term &t : m_terms) {
        const ColumnStore::Column &c = *t.column;
        bool match = false;
        switch (c.info.kind) {
        case ColumnStore::Kind::Text:
            match = c.ids[row] == t.id;
            break;
        case ColumnStore::Kind::Integer:
            // A null number never equals a value, 0 included.
            match = !c.nulls[row] && c.ints[row] == t.number;
            break;
        case ColumnStore::Kind::Real:
            match = !c.nulls[row] && c.reals[row] == t.real;
            break;
        case ColumnStore::Kind::Date:
            match = c.days[row] == t.day;
            break;
        }
        if (!match) {
            return false;
        }
    }
    // Every term matched.
    return true;
}
