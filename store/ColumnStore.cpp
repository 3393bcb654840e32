/*
 * Keeps table rows by column: each row has a key and an alive flag, and each column one vector for
 * its kind, with parallel null flags for integers and reals, interned string ids for text and
 * Julian day numbers for dates. A row is filled by beginRow followed by one append per column, so
 * that row indices line up across every vector. Text and date appends remember their last input,
 * so runs of repeated values skip conversion and lookup. value and setValue read and replace a
 * cell by row and column.
 */
#include "ColumnStore.h"

#include <QDate>

#include <cstring>

namespace {

// The day of "yyyy-MM-dd"; the plain form is read here, any other goes to
// QDate's own reader.
QDate isoDate(const char *text)
{
    // Unsigned, so a character below '0' wraps to a large number and the single test "<= 9" checks
    // both bounds.
    const auto digit = [text](int i) { return unsigned(text[i] - '0'); };
    // Reads the first ten characters, so the caller must supply at least ten; appendIsoDate checks
    // this.
    bool plain = text[4] == '-' && text[7] == '-';
    for (const int i : { 0, 1, 2, 3, 5, 6, 8, 9 }) {
        plain = plain && digit(i) <= 9;
    }
    if (!plain) {
        // Any other form reaches QDate with just its first ten characters.
        return QDate::fromString(QLatin1StringView(text, 10), Qt::ISODate);
    }
    const int year = int(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3));
    const int month = int(digit(5) * 10 + digit(6));
    const int day = int(digit(8) * 10 + digit(9));
    // An impossible month or day gives an invalid QDate, which appendIsoDate stores as null.
    return QDate(year, month, day);
}

} // namespace

quint32 ColumnStore::Column::find(QStringView text) const
{
    const auto it = m_index.find(text);
    // Unknown text yields 0, the same id as null, and adds no entry.
    return it == m_index.end() ? 0 : it->second;
}

quint32 ColumnStore::Column::intern(QStringView text)
{
    const auto it = m_index.find(text);
    if (it != m_index.end()) {
        return it->second;
    }
    // The new id is its position in strings; slot 0 holds the null string, so the first real text
    // gets id 1, and even an empty text gets an id of its own, not 0.
    const auto id = quint32(strings.size());
    strings.emplace_back(text.toString());
    m_index.emplace(strings.back(), id);
    return id;
}

quint32 ColumnStore::Column::internUtf8(std::string_view bytes)
{
    // Since interned ids start at 1, an m_lastId of 0 means nothing is cached yet.
    if (m_lastId != 0 && bytes == m_lastBytes) {
        return m_lastId;
    }
    const auto it = m_byteIndex.find(bytes);
    quint32 id;
    if (it != m_byteIndex.end()) {
        id = it->second;
    } else {
        id = intern(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        // Kept by raw bytes, so the same bytes seen later skip the UTF-8 decoding.
        m_byteIndex.emplace(std::string(bytes), id);
    }
    m_lastBytes.assign(bytes);
    m_lastId = id;
    return id;
}

void ColumnStore::setColumns(const std::vector<ColumnInfo> &infos)
{
    m_columns.clear();
    m_columns.resize(infos.size());
    for (size_t i = 0; i < infos.size(); ++i) {
        m_columns[i].info = infos[i];
    }
    clearRows();
}

std::vector<ColumnStore::ColumnInfo> ColumnStore::infos() const
{
    std::vector<ColumnInfo> infos;
    for (const Column &c : m_columns) {
        infos.push_back(c.info);
    }
    return infos;
}

int ColumnStore::indexOf(QStringView name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // The first column whose name matches, ignoring case, wins; -1 means none.
        if (m_columns[i].info.name.compare(name, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

void ColumnStore::clearRows()
{
    m_keys.clear();
    m_alive.clear();
    for (Column &c : m_columns) {
        c.ints.clear();
        c.reals.clear();
        c.ids.clear();
        c.days.clear();
        c.nulls.clear();
        // Slot 0 is the null entry every text column starts with.
        c.strings.assign(1, QString());
        c.m_index.clear();
        c.m_byteIndex.clear();
        c.m_lastBytes.clear();
        c.m_lastId = 0;
    }
    m_lastDay = NullDay;
}

void ColumnStore::reserve(size_t rows)
{
    m_keys.reserve(rows);
    m_alive.reserve(rows);
    for (Column &c : m_columns) {
        switch (c.info.kind) {
        case Kind::Integer:
            c.ints.reserve(rows);
            c.nulls.reserve(rows);
            break;
        case Kind::Real:
            c.reals.reserve(rows);
            c.nulls.reserve(rows);
            break;
        // Text and date columns have no null flags: null is id 0 or NullDay.
        case Kind::Text:
            c.ids.reserve(rows);
            break;
        case Kind::Date:
            c.days.reserve(rows);
            break;
        }
    }
}

void ColumnStore::beginRow(qint64 key)
{
    m_keys.push_back(key);
    m_alive.push_back(true);
}

void ColumnStore::appendNull(size_t column)
{
    Column &c = m_columns[column];
    switch (c.info.kind) {
    case Kind::Integer:
        c.ints.push_back(0);
        c.nulls.push_back(true);
        break;
    case Kind::Real:
        c.reals.push_back(0.0);
        c.nulls.push_back(true);
        break;
    case Kind::Text:
        c.ids.push_back(0);
        break;
    case Kind::Date:
        c.days.push_back(NullDay);
        break;
    }
}

void ColumnStore::appendInteger(size_t column, qint64 value)
{
    Column &c = m_columns[column];
    c.ints.push_back(value);
    c.nulls.push_back(false);
}

void ColumnStore::appendReal(size_t column, double value)
{
    Column &c = m_columns[column];
    c.reals.push_back(value);
    c.nulls.push_back(false);
}

void ColumnStore::appendText(size_t column, std::string_view utf8)
{
    Column &c = m_columns[column];
    c.ids.push_back(c.internUtf8(utf8));
}

void ColumnStore::appendIsoDate(size_t column, std::string_view text)
{
    qint32 day = NullDay;
    // Text shorter than ten characters is stored as null.
    if (text.size() >= 10) {
        // The cached date counts only after a valid parse has set m_lastDay; clearRows resets it
        // to NullDay.
        if (m_lastDay != NullDay && std::memcmp(text.data(), m_lastDate, 10) == 0) {
            day = m_lastDay;
        } else {
            const QDate date = isoDate(text.data());
            // An invalid date stores null and leaves the previous cache in place.
            if (date.isValid()) {
                std::memcpy(m_lastDate, text.data(), 10);
                day = m_lastDay = qint32(date.toJulianDay());
            }
        }
    }
    m_columns[column].days.push_back(day);
}

void ColumnStore::appendDay(size_t column, qint32 julianDay)
{
    // Stored as given, with no check against NullDay.
    m_columns[column].days.push_back(julianDay);
}

QVariant ColumnStore::value(size_t row, size_t column) const
{
    const Column &c = m_columns[column];
    switch (c.info.kind) {
    case Kind::Integer:
        return c.nulls[row] ? QVariant() : QVariant(c.ints[row]);
    case Kind::Real:
        return c.nulls[row] ? QVariant() : QVariant(c.reals[row]);
    case Kind::Text:
        return c.ids[row] == 0 ? QVariant() : QVariant(c.strings[c.ids[row]]);
    case Kind::Date:
        return c.days[row] == NullDay ? QVariant() : QVariant(QDate::fromJulianDay(c.days[row]));
    }
    return {};
}

void ColumnStore::setValue(size_t row, size_t column, const QVariant &value)
{
    Column &c = m_columns[column];
    // An invalid QVariant and a valid one holding null both count as null.
    const bool isNull = !value.isValid() || value.isNull();
    switch (c.info.kind) {
    case Kind::Integer:
        c.ints[row] = isNull ? 0 : value.toLongLong();
        c.nulls[row] = isNull;
        break;
    case Kind::Real:
        c.reals[row] = isNull ? 0.0 : value.toDouble();
        c.nulls[row] = isNull;
        break;
    case Kind::Text:
        // Interning adds the new text if absent; the replaced text stays in the list.
        c.ids[row] = isNull ? 0 : c.intern(value.toString());
        break;
    case Kind::Date:
        c.days[row] = isNull ? NullDay : qint32(value.toDate().toJulianDay());
        break;
    }
}
