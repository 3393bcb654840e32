#include "Table.h"

#include "AppError.h"
#include "SystemReason.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

const QString NotEditing = u"Dataset not in edit or insert mode"_s;
const QString EmptyDataset = u"Cannot perform this operation on an empty dataset"_s;
const QString Closed = u"Cannot perform this operation on a closed dataset"_s;

QString fieldNotFound(const QString &name)
{
    return u"Field '%1' not found"_s.arg(name);
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw AppError(u"The course database driver gives no SQLite handle"_s);
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString sqliteMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// RAII for a prepared statement of the sqlite3 API.
class Statement {
public:
    Statement(sqlite3 *db, const QString &sql)
        : m_db(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
            throw AppError(sqliteMessage(db));
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

constexpr qint32 NullDay = INT32_MIN;

struct StringViewHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const noexcept { return qHash(s); }
    size_t operator()(const QString &s) const noexcept { return qHash(QStringView(s)); }
};

struct StringViewEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return qHashBits(s.data(), s.size()); }
};

struct BytesEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

} // namespace

// Column-wise row storage. Texts are interned per column (id 0 is null), so
// the repetitive columns of a journal cost four bytes a row and compare as
// integers when filtering.
class TableStorage {
public:
    enum class Kind { Integer, Real, Text, Date };

    struct Column {
        QString name;
        QString declaredType;
        Kind kind = Kind::Text;
        bool rowidAlias = false;
        std::vector<qint64> ints;
        std::vector<double> reals;
        std::vector<quint32> ids;
        std::vector<qint32> days;
        std::vector<bool> nulls;
        std::vector<QString> strings { QString() };
        std::unordered_map<QString, quint32, StringViewHash, StringViewEqual> index;
        // The same texts keyed by their UTF-8 bytes as the database gives
        // them, so that reading repeats converts nothing.
        std::unordered_map<std::string, quint32, BytesHash, BytesEqual> byteIndex;
        std::string lastBytes;
        quint32 lastId = 0;

        quint32 internUtf8(const char *data, int size)
        {
            const std::string_view bytes(data, size_t(size));
            if (lastId != 0 && bytes == lastBytes) {
                return lastId;
            }
            const auto it = byteIndex.find(bytes);
            quint32 id;
            if (it != byteIndex.end()) {
                id = it->second;
            } else {
                id = intern(QString::fromUtf8(data, size));
                byteIndex.emplace(std::string(bytes), id);
            }
            lastBytes.assign(bytes);
            lastId = id;
            return id;
        }

        quint32 intern(QStringView text)
        {
            const auto it = index.find(text);
            if (it != index.end()) {
                return it->second;
            }
            const auto id = quint32(strings.size());
            strings.emplace_back(text.toString());
            index.emplace(strings.back(), id);
            return id;
        }

        // The id of a text, 0 when no row holds it.
        quint32 find(QStringView text) const
        {
            const auto it = index.find(text);
            return it == index.end() ? 0 : it->second;
        }
    };

    std::vector<Column> columns;
    std::vector<qint64> rowids;
    std::vector<bool> alive;

    size_t size() const { return rowids.size(); }

    void clearRows()
    {
        rowids.clear();
        alive.clear();
        for (Column &c : columns) {
            c.ints.clear();
            c.reals.clear();
            c.ids.clear();
            c.days.clear();
            c.nulls.clear();
            c.strings.assign(1, QString());
            c.index.clear();
            c.byteIndex.clear();
            c.lastBytes.clear();
            c.lastId = 0;
        }
        lastDay = NullDay;
    }

    void reserve(size_t n)
    {
        rowids.reserve(n);
        alive.reserve(n);
        for (Column &c : columns) {
            switch (c.kind) {
            case Kind::Integer:
                c.ints.reserve(n);
                c.nulls.reserve(n);
                break;
            case Kind::Real:
                c.reals.reserve(n);
                c.nulls.reserve(n);
                break;
            case Kind::Text:
                c.ids.reserve(n);
                break;
            case Kind::Date:
                c.days.reserve(n);
                break;
            }
        }
    }

    // Appends the current row of a statement whose first column is the rowid
    // and the others the table's columns in order.
    void appendFrom(sqlite3_stmt *stmt)
    {
        rowids.push_back(sqlite3_column_int64(stmt, 0));
        alive.push_back(true);
        for (size_t i = 0; i < columns.size(); ++i) {
            const int col = int(i) + 1;
            const bool isNull = sqlite3_column_type(stmt, col) == SQLITE_NULL;
            Column &c = columns[i];
            switch (c.kind) {
            case Kind::Integer:
                c.ints.push_back(isNull ? 0 : sqlite3_column_int64(stmt, col));
                c.nulls.push_back(isNull);
                break;
            case Kind::Real:
                c.reals.push_back(isNull ? 0.0 : sqlite3_column_double(stmt, col));
                c.nulls.push_back(isNull);
                break;
            case Kind::Text:
                if (isNull) {
                    c.ids.push_back(0);
                } else {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
                    const int bytes = sqlite3_column_bytes(stmt, col);
                    c.ids.push_back(c.internUtf8(text, bytes));
                }
                break;
            case Kind::Date:
                c.days.push_back(isNull ? NullDay : dayFrom(stmt, col));
                break;
            }
        }
    }

    // Stored as ISO dates ("2026-12-15"); a time of day after the date is
    // ignored. Journals repeat the same day over many rows, hence the cache.
    char lastDate[10] = {};
    qint32 lastDay = NullDay;

    qint32 dayFrom(sqlite3_stmt *stmt, int col)
    {
        if (sqlite3_column_type(stmt, col) == SQLITE_INTEGER) {
            return qint32(sqlite3_column_int64(stmt, col));
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        const int bytes = sqlite3_column_bytes(stmt, col);
        if (bytes < 10) {
            return NullDay;
        }
        if (lastDay != NullDay && std::memcmp(text, lastDate, 10) == 0) {
            return lastDay;
        }
        const QDate date = QDate::fromString(QLatin1StringView(text, 10), Qt::ISODate);
        if (!date.isValid()) {
            return NullDay;
        }
        std::memcpy(lastDate, text, 10);
        lastDay = qint32(date.toJulianDay());
        return lastDay;
    }

    QVariant value(size_t row, size_t field) const
    {
        const Column &c = columns[field];
        switch (c.kind) {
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
};

Table::Table(const QString &connectionName, const QString &tableName, QObject *parent)
    : QObject(parent)
    , m_connectionName(connectionName)
    , m_tableName(tableName)
    , m_store(std::make_unique<TableStorage>())
{ }

Table::~Table() = default;

QSqlDatabase Table::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Table::setDeclaredFields(const QList<DeclaredField> &fields)
{
    m_declared = fields;
}

void Table::requireOpen() const
{
    if (m_state == State::Inactive) {
        throw AppError(Closed);
    }
}

int Table::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_store->columns.size(); ++i) {
        if (m_store->columns[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

int Table::requireField(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0) {
        throw AppError(fieldNotFound(name));
    }
    return index;
}

QStringList Table::fieldNames() const
{
    QStringList names;
    for (const auto &c : m_store->columns) {
        names.append(c.name);
    }
    return names;
}

void Table::open()
{
    if (m_state != State::Inactive) {
        return;
    }
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        throw AppError(u"The course database is not open"_s);
    }
    QSqlQuery info(db);
    if (!info.exec(u"PRAGMA table_info("_s + quoteIdentifier(m_tableName) + u')')) {
        throw AppError(SystemReason::explain(info.lastError().text()));
    }
    std::vector<TableStorage::Column> columns;
    while (info.next()) {
        TableStorage::Column c;
        c.name = info.value(1).toString();
        c.declaredType = info.value(2).toString().toUpper();
        const bool pk = info.value(5).toInt() == 1;
        if (c.declaredType.contains(u"INT"_s)) {
            c.kind = TableStorage::Kind::Integer;
            c.rowidAlias = pk && c.declaredType == u"INTEGER"_s;
        } else if (c.declaredType.contains(u"DATE"_s) || c.declaredType.contains(u"TIME"_s)) {
            c.kind = TableStorage::Kind::Date;
        } else if (c.declaredType.contains(u"REAL"_s) || c.declaredType.contains(u"FLOA"_s)
            || c.declaredType.contains(u"DOUB"_s) || c.declaredType.contains(u"NUM"_s)
            || c.declaredType.contains(u"DEC"_s)) {
            c.kind = TableStorage::Kind::Real;
        } else {
            c.kind = TableStorage::Kind::Text;
        }
        columns.push_back(std::move(c));
    }
    if (columns.empty()) {
        throw AppError(u"Table '%1' not found"_s.arg(m_tableName));
    }

    auto kindName = [](const TableStorage::Column &c) {
        if (c.rowidAlias) {
            return u"AutoInc"_s;
        }
        switch (c.kind) {
        case TableStorage::Kind::Integer:
            return u"Integer"_s;
        case TableStorage::Kind::Real:
            return u"Float"_s;
        case TableStorage::Kind::Date:
            return u"DateTime"_s;
        case TableStorage::Kind::Text:
            break;
        }
        return u"WideString"_s;
    };
    for (const DeclaredField &declared : m_declared) {
        const auto it = std::find_if(columns.begin(), columns.end(),
            [&](const auto &c) { return c.name.compare(declared.name, Qt::CaseInsensitive) == 0; });
        if (it == columns.end()) {
            throw AppError(fieldNotFound(declared.name));
        }
        QString expected;
        bool ok = false;
        switch (declared.kind) {
        case FieldKind::AutoInc:
            expected = u"AutoInc"_s;
            ok = it->rowidAlias;
            break;
        case FieldKind::Text:
            expected = u"WideString"_s;
            ok = it->kind == TableStorage::Kind::Text;
            break;
        case FieldKind::Integer:
            expected = u"Integer"_s;
            ok = it->kind == TableStorage::Kind::Integer;
            break;
        case FieldKind::Date:
            expected = u"DateTime"_s;
            ok = it->kind == TableStorage::Kind::Date;
            break;
        }
        if (!ok) {
            throw AppError(u"Type mismatch for field '%1', expecting: %2 actual: %3"_s.arg(
                declared.name, expected, kindName(*it)));
        }
    }

    Q_EMIT viewAboutToReset();
    m_store->columns = std::move(columns);
    readAll();
    rebuildViewAtFirst();
    m_state = State::Browse;
    Q_EMIT viewReset();
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentChanged();
}

// The rowid, then every column in order: the shape TableStorage reads.
QString Table::selectRows(const QString &tail) const
{
    QString sql = u"SELECT rowid"_s;
    for (const auto &c : m_store->columns) {
        sql += u", "_s + quoteIdentifier(c.name);
    }
    return sql + u" FROM "_s + quoteIdentifier(m_tableName) + u' ' + tail;
}

void Table::readAll()
{
    sqlite3 *db = sqliteHandle(database());
    const QString sql = selectRows(u"ORDER BY rowid"_s);

    m_store->clearRows();
    {
        Statement count(db, u"SELECT count(*) FROM "_s + quoteIdentifier(m_tableName));
        if (sqlite3_step(count.get()) == SQLITE_ROW) {
            m_store->reserve(size_t(sqlite3_column_int64(count.get(), 0)));
        }
    }
    Statement select(db, sql);
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        m_store->appendFrom(select.get());
    }
    if (rc != SQLITE_DONE) {
        const QString message = sqliteMessage(db);
        m_store->clearRows();
        throw AppError(message);
    }
}

void Table::close()
{
    if (m_state == State::Inactive) {
        return;
    }
    Q_EMIT viewAboutToReset();
    m_pending.clear();
    m_assigned.clear();
    m_store->clearRows();
    m_view.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_state = State::Inactive;
    Q_EMIT viewReset();
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentChanged();
}

void Table::refresh()
{
    requireOpen();
    completePending();
    const qint64 currentRowid = m_current >= 0 ? m_store->rowids[m_view[size_t(m_current)]] : -1;
    resetView([&] {
        readAll();
        rebuildViewAtFirst();
        for (size_t i = 0; i < m_view.size(); ++i) {
            if (m_store->rowids[m_view[i]] == currentRowid) {
                m_current = int(i);
                m_bof = m_current == 0;
                break;
            }
        }
    });
}

void Table::resetView(const std::function<void()> &change)
{
    Q_EMIT viewAboutToReset();
    change();
    Q_EMIT viewReset();
    Q_EMIT currentChanged();
}

void Table::rebuildViewAtFirst()
{
    rebuildView();
    m_current = m_view.empty() ? -1 : 0;
    m_eof = m_view.empty();
    m_bof = true;
}

bool Table::matchesFilter(quint32 row) const
{
    for (const FilterClause &clause : m_filterClauses) {
        const int field = fieldIndex(clause.field);
        const auto &c = m_store->columns[size_t(field)];
        switch (c.kind) {
        case TableStorage::Kind::Text: {
            const quint32 id = c.ids[row];
            if (id == 0 || c.strings[id] != clause.value.toString()) {
                return false;
            }
            break;
        }
        case TableStorage::Kind::Integer:
            if (c.nulls[row] || c.ints[row] != clause.value.toLongLong()) {
                return false;
            }
            break;
        case TableStorage::Kind::Real:
            if (c.nulls[row] || c.reals[row] != clause.value.toDouble()) {
                return false;
            }
            break;
        case TableStorage::Kind::Date:
            if (c.days[row] == NullDay || c.days[row] != clause.value.toDate().toJulianDay()) {
                return false;
            }
            break;
        }
    }
    return true;
}

void Table::rebuildView()
{
    m_view.clear();
    const size_t n = m_store->size();
    if (!m_filtered || m_filterClauses.isEmpty()) {
        m_view.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            if (m_store->alive[i]) {
                m_view.push_back(quint32(i));
            }
        }
        return;
    }
    // Resolve every clause once: texts to their interned ids, so that the
    // scan compares integers.
    struct Compiled {
        const TableStorage::Column *column;
        quint32 id;
        qint64 number;
        double real;
        qint32 day;
    };
    std::vector<Compiled> compiled;
    for (const FilterClause &clause : std::as_const(m_filterClauses)) {
        const int field = fieldIndex(clause.field);
        if (field < 0) {
            throw AppError(fieldNotFound(clause.field));
        }
        const auto &c = m_store->columns[size_t(field)];
        Compiled k { &c, 0, 0, 0.0, NullDay };
        bool ok = true;
        switch (c.kind) {
        case TableStorage::Kind::Text:
            k.id = c.find(clause.value.toString());
            ok = k.id != 0;
            break;
        case TableStorage::Kind::Integer:
            k.number = clause.value.toLongLong(&ok);
            break;
        case TableStorage::Kind::Real:
            k.real = clause.value.toDouble(&ok);
            break;
        case TableStorage::Kind::Date: {
            QDate date = clause.value.toDate();
            if (!date.isValid()) {
                date = QDate::fromString(clause.value.toString(), Qt::ISODate);
            }
            ok = date.isValid();
            k.day = qint32(date.toJulianDay());
            break;
        }
        }
        if (!ok) {
            return; // no row can match
        }
        compiled.push_back(k);
    }
    for (size_t i = 0; i < n; ++i) {
        if (!m_store->alive[i]) {
            continue;
        }
        bool match = true;
        for (const Compiled &k : compiled) {
            const auto &c = *k.column;
            switch (c.kind) {
            case TableStorage::Kind::Text:
                match = c.ids[i] == k.id;
                break;
            case TableStorage::Kind::Integer:
                match = !c.nulls[i] && c.ints[i] == k.number;
                break;
            case TableStorage::Kind::Real:
                match = !c.nulls[i] && c.reals[i] == k.real;
                break;
            case TableStorage::Kind::Date:
                match = c.days[i] == k.day;
                break;
            }
            if (!match) {
                break;
            }
        }
        if (match) {
            m_view.push_back(quint32(i));
        }
    }
}

int Table::rowCount() const
{
    return int(m_view.size()) + (m_state == State::Insert ? 1 : 0);
}

QVariant Table::storedValue(quint32 storageRow, int field) const
{
    return m_store->value(storageRow, size_t(field));
}

QVariant Table::valueAt(int viewRow, int field) const
{
    if (field < 0 || size_t(field) >= m_store->columns.size() || viewRow < 0 || viewRow >= rowCount()) {
        return {};
    }
    if (viewRow == m_current && isEditing()) {
        return m_pending[size_t(field)];
    }
    return storedValue(m_view[size_t(viewRow)], field);
}

QVariant Table::value(const QString &field) const
{
    requireOpen();
    const int index = requireField(field);
    if (isEditing()) {
        return m_pending[size_t(index)];
    }
    if (m_current < 0) {
        return {};
    }
    return storedValue(m_view[size_t(m_current)], index);
}

QVariant Table::converted(int field, const QVariant &value) const
{
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    const auto &c = m_store->columns[size_t(field)];
    switch (c.kind) {
    case TableStorage::Kind::Text:
        return value.toString();
    case TableStorage::Kind::Integer: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok) {
            throw AppError(u"'%1' is not a valid integer value"_s.arg(value.toString()));
        }
        return n;
    }
    case TableStorage::Kind::Real: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok) {
            throw AppError(u"'%1' is not a valid floating point value"_s.arg(value.toString()));
        }
        return d;
    }
    case TableStorage::Kind::Date: {
        if (value.typeId() == QMetaType::QDate) {
            return value.toDate();
        }
        if (value.typeId() == QMetaType::QDateTime) {
            return value.toDateTime().date();
        }
        const QString text = value.toString().trimmed();
        QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid()) {
            date = QLocale().toDate(text, QLocale::ShortFormat);
        }
        if (!date.isValid()) {
            throw AppError(u"'%1' is not a valid date"_s.arg(value.toString()));
        }
        return date;
    }
    }
    return value;
}

void Table::setValue(const QString &field, const QVariant &value)
{
    requireOpen();
    const int index = requireField(field);
    if (!isEditing()) {
        throw AppError(NotEditing);
    }
    if (m_store->columns[size_t(index)].rowidAlias) {
        throw AppError(u"Field '%1' cannot be modified"_s.arg(m_store->columns[size_t(index)].name));
    }
    m_pending[size_t(index)] = converted(index, value);
    m_assigned[size_t(index)] = true;
    Q_EMIT rowChanged(m_current);
    Q_EMIT currentValuesChanged();
}

void Table::setState(State s)
{
    if (m_state != s) {
        m_state = s;
        Q_EMIT stateChanged(s);
    }
}

void Table::completePending()
{
    if (!isEditing()) {
        return;
    }
    if (std::find(m_assigned.begin(), m_assigned.end(), true) != m_assigned.end()) {
        post();
    } else {
        cancel();
    }
}

void Table::insert()
{
    requireOpen();
    completePending();
    const int position = int(m_view.size());
    Q_EMIT rowAboutToBeInserted(position);
    m_beforeInsert = m_current;
    m_pending.assign(m_store->columns.size(), QVariant());
    m_assigned.assign(m_store->columns.size(), false);
    m_state = State::Insert;
    m_current = position;
    m_eof = m_bof = false;
    Q_EMIT rowInserted(position);
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentChanged();
}

void Table::edit()
{
    requireOpen();
    if (isEditing()) {
        return;
    }
    if (m_view.empty()) {
        insert();
        return;
    }
    const quint32 row = m_view[size_t(m_current)];
    m_pending.resize(m_store->columns.size());
    for (size_t i = 0; i < m_store->columns.size(); ++i) {
        m_pending[i] = m_store->value(row, i);
    }
    m_assigned.assign(m_store->columns.size(), false);
    setState(State::Edit);
}

void Table::cancel()
{
    if (m_state == State::Edit) {
        m_pending.clear();
        m_assigned.clear();
        setState(State::Browse);
        Q_EMIT rowChanged(m_current);
        Q_EMIT currentValuesChanged();
    } else if (m_state == State::Insert) {
        const int position = int(m_view.size());
        Q_EMIT rowAboutToBeRemoved(position);
        m_pending.clear();
        m_assigned.clear();
        m_state = State::Browse;
        m_current = m_view.empty() ? -1 : qBound(0, m_beforeInsert, int(m_view.size()) - 1);
        m_eof = m_view.empty();
        Q_EMIT rowRemoved(position);
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentChanged();
    }
}

void Table::post()
{
    requireOpen();
    if (m_state == State::Edit) {
        updateRow();
        m_pending.clear();
        m_assigned.clear();
        setState(State::Browse);
        Q_EMIT rowChanged(m_current);
        Q_EMIT currentValuesChanged();
        return;
    }
    if (m_state != State::Insert) {
        throw AppError(NotEditing);
    }
    const qint64 rowid = insertRow();
    // Read the row back: the database fills the key and any defaults.
    sqlite3 *db = sqliteHandle(database());
    Statement select(db, selectRows(u"WHERE rowid = ?"_s));
    sqlite3_bind_int64(select.get(), 1, rowid);
    if (sqlite3_step(select.get()) != SQLITE_ROW) {
        throw AppError(sqliteMessage(db));
    }
    const int position = int(m_view.size());
    m_store->appendFrom(select.get());
    const auto storageRow = quint32(m_store->size() - 1);
    m_pending.clear();
    m_assigned.clear();
    m_state = State::Browse;
    if (!m_filtered || matchesFilter(storageRow)) {
        // The new row takes the place the pending row had and stays current.
        m_view.push_back(storageRow);
        m_current = position;
        m_eof = false;
        Q_EMIT rowChanged(position);
    } else {
        // Written, but outside the view: it leaves the view.
        Q_EMIT rowAboutToBeRemoved(position);
        m_current = m_view.empty() ? -1 : qBound(0, m_beforeInsert, int(m_view.size()) - 1);
        m_eof = m_view.empty();
        Q_EMIT rowRemoved(position);
    }
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentChanged();
    Q_EMIT currentValuesChanged();
}

qint64 Table::insertRow()
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (size_t i = 0; i < m_store->columns.size(); ++i) {
        if (m_assigned[i]) {
            names.append(quoteIdentifier(m_store->columns[i].name));
            marks.append(u"?"_s);
            values.append(m_pending[i]);
        }
    }
    QSqlQuery query(database());
    QString sql = u"INSERT INTO "_s + quoteIdentifier(m_tableName);
    if (names.isEmpty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        sql += u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')';
    }
    if (!query.prepare(sql)) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    for (const QVariant &v : std::as_const(values)) {
        query.addBindValue(v.typeId() == QMetaType::QDate ? QVariant(v.toDate().toString(Qt::ISODate)) : v);
    }
    if (!query.exec()) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    return query.lastInsertId().toLongLong();
}

void Table::updateRow()
{
    const quint32 row = m_view[size_t(m_current)];
    QStringList sets;
    QVariantList values;
    for (size_t i = 0; i < m_store->columns.size(); ++i) {
        if (m_assigned[i]) {
            sets.append(quoteIdentifier(m_store->columns[i].name) + u" = ?"_s);
            values.append(m_pending[i]);
        }
    }
    if (sets.isEmpty()) {
        return;
    }
    QSqlQuery query(database());
    if (!query.prepare(
            u"UPDATE "_s + quoteIdentifier(m_tableName) + u" SET "_s + sets.join(u", "_s) + u" WHERE rowid = ?"_s)) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    for (const QVariant &v : std::as_const(values)) {
        query.addBindValue(v.typeId() == QMetaType::QDate ? QVariant(v.toDate().toString(Qt::ISODate)) : v);
    }
    query.addBindValue(m_store->rowids[row]);
    if (!query.exec()) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    // Write the new values into the row storage.
    auto &store = *m_store;
    for (size_t i = 0; i < store.columns.size(); ++i) {
        if (!m_assigned[i]) {
            continue;
        }
        auto &c = store.columns[i];
        const QVariant &v = m_pending[i];
        const bool isNull = !v.isValid() || v.isNull();
        switch (c.kind) {
        case TableStorage::Kind::Integer:
            c.ints[row] = isNull ? 0 : v.toLongLong();
            c.nulls[row] = isNull;
            break;
        case TableStorage::Kind::Real:
            c.reals[row] = isNull ? 0.0 : v.toDouble();
            c.nulls[row] = isNull;
            break;
        case TableStorage::Kind::Text:
            c.ids[row] = isNull ? 0 : c.intern(v.toString());
            break;
        case TableStorage::Kind::Date:
            c.days[row] = isNull ? NullDay : qint32(v.toDate().toJulianDay());
            break;
        }
    }
}

void Table::removeFromView(int viewRow)
{
    Q_EMIT rowAboutToBeRemoved(viewRow);
    m_store->alive[m_view[size_t(viewRow)]] = false;
    m_view.erase(m_view.begin() + viewRow);
    // The next row becomes current, or the previous one when the last went.
    if (m_view.empty()) {
        m_current = -1;
    } else if (viewRow >= int(m_view.size())) {
        m_current = int(m_view.size()) - 1;
    } else {
        m_current = viewRow;
    }
    m_eof = m_view.empty();
    m_bof = m_current <= 0;
    Q_EMIT rowRemoved(viewRow);
    Q_EMIT currentChanged();
}

void Table::remove()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit) {
        cancel();
    }
    if (m_view.empty()) {
        throw AppError(EmptyDataset);
    }
    const quint32 row = m_view[size_t(m_current)];
    QSqlQuery query(database());
    if (!query.prepare(u"DELETE FROM "_s + quoteIdentifier(m_tableName) + u" WHERE rowid = ?"_s)) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    query.addBindValue(m_store->rowids[row]);
    if (!query.exec()) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    removeFromView(m_current);
}

qsizetype Table::removeAllInView()
{
    requireOpen();
    completePending();
    if (m_view.empty()) {
        return 0;
    }
    sqlite3 *db = sqliteHandle(database());
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw AppError(sqliteMessage(db));
    }
    try {
        Statement del(db, u"DELETE FROM "_s + quoteIdentifier(m_tableName) + u" WHERE rowid = ?"_s);
        for (const quint32 row : m_view) {
            sqlite3_bind_int64(del.get(), 1, m_store->rowids[row]);
            if (sqlite3_step(del.get()) != SQLITE_DONE) {
                throw AppError(sqliteMessage(db));
            }
            sqlite3_reset(del.get());
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw AppError(sqliteMessage(db));
        }
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    const auto removed = qsizetype(m_view.size());
    resetView([&] {
        for (const quint32 row : m_view) {
            m_store->alive[row] = false;
        }
        m_view.clear();
        m_current = -1;
        m_eof = m_bof = true;
    });
    return removed;
}

bool Table::locate(const QString &field, const QString &key)
{
    requireOpen();
    completePending();
    const int index = fieldIndex(field);
    if (index < 0) {
        return false;
    }
    const auto &c = m_store->columns[size_t(index)];
    for (size_t i = 0; i < m_view.size(); ++i) {
        bool match = false;
        const quint32 row = m_view[i];
        if (c.kind == TableStorage::Kind::Text) {
            const quint32 id = c.ids[row];
            match = id != 0 && c.strings[id] == key;
        } else {
            const QVariant v = m_store->value(row, size_t(index));
            match = v.isValid() && v.toString() == key;
        }
        if (match) {
            setCurrent(int(i));
            return true;
        }
    }
    return false;
}

void Table::setCurrent(int row, bool atEnd)
{
    const bool moved = row != m_current;
    m_current = row;
    m_eof = atEnd || m_view.empty();
    m_bof = row <= 0;
    if (moved) {
        Q_EMIT currentChanged();
    }
}

void Table::first()
{
    requireOpen();
    completePending();
    setCurrent(m_view.empty() ? -1 : 0);
    m_bof = true;
}

void Table::next()
{
    requireOpen();
    completePending();
    if (m_current + 1 < int(m_view.size())) {
        setCurrent(m_current + 1);
    } else {
        m_eof = true;
    }
}

void Table::prior()
{
    requireOpen();
    completePending();
    if (m_current > 0) {
        setCurrent(m_current - 1);
    } else {
        m_bof = true;
    }
}

void Table::last()
{
    requireOpen();
    completePending();
    setCurrent(m_view.empty() ? -1 : int(m_view.size()) - 1, true);
}

void Table::moveTo(int viewRow)
{
    requireOpen();
    if (viewRow == m_current) {
        return;
    }
    completePending();
    if (viewRow < 0 || viewRow >= int(m_view.size())) {
        return;
    }
    setCurrent(viewRow);
}

QString Table::filterText(const QList<FilterClause> &clauses)
{
    QStringList parts;
    for (const FilterClause &clause : clauses) {
        const bool number = clause.value.typeId() == QMetaType::Int || clause.value.typeId() == QMetaType::LongLong
            || clause.value.typeId() == QMetaType::UInt || clause.value.typeId() == QMetaType::ULongLong;
        QString literal;
        if (number) {
            literal = QString::number(clause.value.toLongLong());
        } else {
            literal = clause.value.toString();
            literal.replace(u'\'', u"''"_s);
            literal = u'\'' + literal + u'\'';
        }
        parts.append(clause.field + u'=' + literal);
    }
    return parts.join(u" and "_s);
}

QList<FilterClause> Table::parseFilter(const QString &text)
{
    QList<FilterClause> clauses;
    const qsizetype n = text.size();
    qsizetype i = 0;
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
        if (i < n && text.at(i) == u'[') {
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0) {
                throw fail();
            }
            field = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype start = i;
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
        if (text.mid(i, 3).compare(u"and"_s, Qt::CaseInsensitive) != 0 || i + 3 >= n || !text.at(i + 3).isSpace()) {
            throw fail();
        }
        i += 3;
    }
    return clauses;
}

void Table::setFilter(const QString &text)
{
    if (text == m_filterText) {
        return;
    }
    const QList<FilterClause> clauses = parseFilter(text);
    if (m_filtered && isOpen()) {
        checkFilterFields(clauses);
        completePending();
    }
    m_filterText = text;
    m_filterClauses = clauses;
    if (m_filtered && isOpen()) {
        resetView([&] { rebuildViewAtFirst(); });
    }
}

void Table::checkFilterFields(const QList<FilterClause> &clauses) const
{
    for (const FilterClause &clause : clauses) {
        requireField(clause.field);
    }
}

void Table::setFilterClauses(const QList<FilterClause> &clauses)
{
    setFilter(filterText(clauses));
}

void Table::setFiltered(bool on)
{
    if (on == m_filtered) {
        return;
    }
    if (isOpen()) {
        if (on) {
            checkFilterFields(m_filterClauses);
        }
        completePending();
    }
    m_filtered = on;
    if (isOpen()) {
        resetView([&] { rebuildViewAtFirst(); });
    }
}
