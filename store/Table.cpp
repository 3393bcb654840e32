/*
 * Table keeps one database table in memory behind a cursor with Browse, Edit and Insert states.
 * open() checks the declared fields against the backend's description and fills a ColumnStore,
 * either at once or on first need when m_readOnDemand is set. m_view lists the storage rows
 * visible under the filter, and m_current indexes m_view. Edits sit in m_pending and m_assigned
 * until post() writes the assigned fields through the backend and copies them into the store.
 * Moving, filtering and refreshing first complete a pending edit, and paired about-to/done signals
 * let a model follow each change to the view.
 */
#include "Table.h"

#include "AppError.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString NotEditing = u"Dataset not in edit or insert mode"_s;
const QString EmptyDataset = u"Cannot perform this operation on an empty dataset"_s;
const QString Closed = u"Cannot perform this operation on a closed dataset"_s;

QString fieldNotFound(const QString &name)
{
    return u"Field '%1' not found"_s.arg(name);
}

} // namespace

Table::Table(const QString &connectionName, const QString &tableName, QObject *parent)
    : QObject(parent)
    , m_connectionName(connectionName)
    , m_tableName(tableName)
{ }

Table::~Table() = default;

QSqlDatabase Table::database() const
{
    // false: the named connection is looked up without being opened, and TableBackend::create
    // throws if it is closed.
    return QSqlDatabase::database(m_connectionName, false);
}

// Checked only at the next open(), by name ignoring case and by kind.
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
    return m_store.indexOf(name);
}

int Table::requireField(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0) {
        throw AppError(fieldNotFound(name));
    }
    return index;
}

void Table::open()
{
    if (m_state != State::Inactive) {
        // Opening an open table does nothing, even after new declared fields were set.
        return;
    }
    auto backend = TableBackend::create(database(), m_tableName);
    const std::vector<ColumnStore::ColumnInfo> columns = backend->describe();
    // A table that does not exist shows up as a description with no columns.
    if (columns.empty()) {
        throw AppError(u"Table '%1' not found"_s.arg(m_tableName));
    }

    // Names used only in the mismatch message. A rowKey column reports AutoInc whatever its kind.
    auto kindName = [](const ColumnStore::ColumnInfo &c) {
        if (c.rowKey) {
            return u"AutoInc"_s;
        }
        switch (c.kind) {
        case ColumnStore::Kind::Integer:
            return u"Integer"_s;
        case ColumnStore::Kind::Real:
            return u"Float"_s;
        case ColumnStore::Kind::Date:
            return u"DateTime"_s;
        case ColumnStore::Kind::Text:
            break;
        }
        return u"WideString"_s;
    };
    // Each declared field must exist and have the declared kind; columns that are not declared are
    // kept and usable too.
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
            // AutoInc accepts only a column the backend marks rowKey. No declared kind in this
            // switch accepts a Real column.
            ok = it->rowKey;
            break;
        case FieldKind::Text:
            expected = u"WideString"_s;
            ok = it->kind == ColumnStore::Kind::Text;
            break;
        case FieldKind::Integer:
            expected = u"Integer"_s;
            ok = it->kind == ColumnStore::Kind::Integer;
            break;
        case FieldKind::Date:
            expected = u"DateTime"_s;
            ok = it->kind == ColumnStore::Kind::Date;
            break;
        }
        if (!ok) {
            throw AppError(u"Type mismatch for field '%1', expecting: %2 actual: %3"_s.arg(
                declared.name, expected, kindName(*it)));
        }
    }

    // Everything is read into a local store before any member changes, so a failure here leaves
    // the table closed and unchanged.
    ColumnStore store;
    store.setColumns(columns);
    if (!m_readOnDemand) {
        backend->readAll(store);
        m_rowsRead += qint64(store.size());
    }
    Q_EMIT viewAboutToReset();
    m_backend = std::move(backend);
    m_store = std::move(store);
    // With reading on demand, the store has columns but no rows until needRows() runs.
    m_rowsUnread = m_readOnDemand;
    rebuildViewAtFirst();
    m_state = State::Browse;
    Q_EMIT viewReset();
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentChanged();
}

void Table::close()
{
    if (m_state == State::Inactive) {
        return;
    }
    Q_EMIT viewAboutToReset();
    m_pending.clear();
    m_assigned.clear();
    m_store.clearRows();
    m_backend.reset();
    m_rowsUnread = false;
    m_view.clear();
    m_current = -1;
    m_eof = true;
    m_state = State::Inactive;
    Q_EMIT viewReset();
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentChanged();
}

// Every reader of rows calls this first, so with reading on demand, the first look at the rows,
// even from a const method, triggers the full read.
void Table::needRows() const
{
    if (m_rowsUnread) {
        // Reading is not a change an observer can see.
        const_cast<Table *>(this)->readRows();
    }
}

// Reads into a fresh store and swaps it in, so a failed read leaves m_rowsUnread set and the empty
// store in place. It sends no signals of its own; refresh wraps it in resetView.
void Table::readRows()
{
    ColumnStore store;
    store.setColumns(m_store.infos());
    m_backend->readAll(store);
    m_rowsRead += qint64(store.size());
    m_rowsUnread = false;
    m_store = std::move(store);
    // rebuildViewAtFirst moves the cursor to the first row, so the insert state is taken before
    // it.
    const bool inserting = m_state == State::Insert;
    rebuildViewAtFirst();
    if (inserting) {
        // The new row being filled in stays current, after the rows read.
        m_beforeInsert = m_current;
        // An insert begun before rows were read sat at position 0. With 5 rows read, it moves to
        // 5, and m_beforeInsert becomes 0 so cancel returns to the first row.
        m_current = int(m_view.size());
        m_eof = false;
    }
}

bool Table::eof() const
{
    needRows();
    return m_eof;
}

int Table::currentRow() const
{
    needRows();
    return m_current;
}

void Table::refresh()
{
    requireOpen();
    completePending();
    if (m_rowsUnread) {
        // Nothing was read yet: reading now is the refresh.
        resetView([&] { readRows(); });
        return;
    }
    // Only the key survives the reload, since storage indices belong to the old store.
    const qint64 currentKey = m_current >= 0 ? m_store.key(m_view[size_t(m_current)]) : -1;
    ColumnStore store;
    store.setColumns(m_store.infos());
    // The read happens before viewAboutToReset, so a failing read leaves the view and its
    // observers untouched.
    m_backend->readAll(store);
    m_rowsRead += qint64(store.size());
    // If the old current row is gone or filtered out, the cursor stays on the first row, as
    // rebuildViewAtFirst left it.
    resetView([&] {
        m_store = std::move(store);
        rebuildViewAtFirst();
        for (size_t i = 0; i < m_view.size(); ++i) {
            if (m_store.key(m_view[i]) == currentKey) {
                m_current = int(i);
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
}

// Lists the storage indices of live rows in storage order, keeping only those the filter accepts
// when filtering is on. Rows removed with kill stay in the store and are skipped through isAlive.
void Table::rebuildView()
{
    m_view.clear();
    const size_t n = m_store.size();
    if (!filterActive()) {
        m_view.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            if (m_store.isAlive(i)) {
                m_view.push_back(quint32(i));
            }
        }
        return;
    }
    const CompiledFilter filter(m_store, m_filterClauses);
    // A filter that can match no row leaves the view empty without scanning.
    if (filter.matchesNothing()) {
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (m_store.isAlive(i) && filter.matches(i)) {
            m_view.push_back(quint32(i));
        }
    }
}

int Table::rowCount() const
{
    needRows();
    // While inserting, the pending new row counts as one extra row after the last view row.
    return int(m_view.size()) + (m_state == State::Insert ? 1 : 0);
}

QVariant Table::valueAt(int viewRow, int field) const
{
    needRows();
    if (field < 0 || size_t(field) >= m_store.columnCount() || viewRow < 0 || viewRow >= rowCount()) {
        return {};
    }
    // While editing or inserting, the current row shows the pending values. This is also how the
    // extra insert row at m_view.size() is read without indexing m_view.
    if (viewRow == m_current && isEditing()) {
        return m_pending[size_t(field)];
    }
    return m_store.value(m_view[size_t(viewRow)], size_t(field));
}

QVariant Table::value(const QString &field) const
{
    requireOpen();
    const int index = requireField(field);
    // Pending values are returned without needRows, so reading fields of an insert begun before
    // any read does not load the table.
    if (isEditing()) {
        return m_pending[size_t(index)];
    }
    needRows();
    if (m_current < 0) {
        return {};
    }
    return m_store.value(m_view[size_t(m_current)], size_t(index));
}

// Brings a value to the column's kind before it is stored as pending: qint64 for Integer, double
// for Real, QDate for Date and QString for Text. Invalid or null input gives a null QVariant.
QVariant Table::converted(int field, const QVariant &value) const
{
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (m_store.column(size_t(field)).info.kind) {
    case ColumnStore::Kind::Text: {
        // A null text is NULL, as the database will give it back.
        const QString text = value.toString();
        return text.isNull() ? QVariant() : QVariant(text);
    }
    case ColumnStore::Kind::Integer: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok) {
            throw AppError(u"'%1' is not a valid integer value"_s.arg(value.toString()));
        }
        return n;
    }
    case ColumnStore::Kind::Real: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok) {
            throw AppError(u"'%1' is not a valid floating point value"_s.arg(value.toString()));
        }
        return d;
    }
    case ColumnStore::Kind::Date: {
        if (value.typeId() == QMetaType::QDate) {
            return value.toDate();
        }
        if (value.typeId() == QMetaType::QDateTime) {
            return value.toDateTime().date();
        }
        const QString text = value.toString().trimmed();
        // ISO text is tried first, then the short date format of the default locale; the text is
        // trimmed so surrounding spaces do not fail it.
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
    // The rowKey column is filled by the database and cannot be set from here.
    if (m_store.column(size_t(index)).info.rowKey) {
        throw AppError(u"Field '%1' cannot be modified"_s.arg(m_store.column(size_t(index)).info.name));
    }
    // Conversion runs before either assignment, so a value that fails to convert leaves the
    // pending value and its assigned flag as they were.
    m_pending[size_t(index)] = converted(index, value);
    // Only assigned fields are written by post(); a field set to the value it already had still
    // counts as assigned.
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
    // Any assigned field means post. An edit or insert that assigned nothing is cancelled, so
    // leaving an untouched insert row adds no record.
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
    // The new row goes after the last view row whatever the current row is. completePending ran
    // first, so no earlier insert still holds that position.
    const int position = int(m_view.size());
    Q_EMIT rowAboutToBeInserted(position);
    // Kept so that cancel, or an insert that falls outside the filter, returns the cursor to where
    // it was.
    m_beforeInsert = m_current;
    m_pending.assign(m_store.columnCount(), QVariant());
    m_assigned.assign(m_store.columnCount(), false);
    m_state = State::Insert;
    m_current = position;
    m_eof = false;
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
    needRows();
    // Editing an empty view starts an insert instead.
    if (m_view.empty()) {
        insert();
        return;
    }
    const quint32 row = m_view[size_t(m_current)];
    // Pending starts as a copy of the whole row, so unassigned fields still read their stored
    // values.
    m_pending.resize(m_store.columnCount());
    for (size_t i = 0; i < m_store.columnCount(); ++i) {
        m_pending[i] = m_store.value(row, i);
    }
    m_assigned.assign(m_store.columnCount(), false);
    setState(State::Edit);
}

void Table::cancel()
{
    // With nothing pending, cancel does nothing.
    if (m_state == State::Edit) {
        m_pending.clear();
        m_assigned.clear();
        setState(State::Browse);
        Q_EMIT rowChanged(m_current);
        Q_EMIT currentValuesChanged();
    } else if (m_state == State::Insert) {
        // The insert row sits at m_view.size(), one past the last real row.
        dropNewRow(int(m_view.size()));
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentChanged();
    }
}

void Table::post()
{
    requireOpen();
    if (m_state == State::Edit) {
        postEdit();
        return;
    }
    if (m_state != State::Insert) {
        throw AppError(NotEditing);
    }
    // An empty function means a plain insert with no extra work in its transaction.
    postInsert({});
}

// Inserts, then calls sameTransaction with the new key inside one backend transaction, so a throw
// from either leaves nothing written. Valid only while inserting.
void Table::post(const std::function<void(qint64 key)> &sameTransaction)
{
    requireOpen();
    if (m_state != State::Insert) {
        throw AppError(NotEditing);
    }
    postInsert(sameTransaction);
}

std::vector<TableBackend::FieldValue> Table::assignedValues() const
{
    std::vector<TableBackend::FieldValue> values;
    for (size_t i = 0; i < m_store.columnCount(); ++i) {
        // Only fields set through setValue are sent; the others keep their database value or
        // default.
        if (m_assigned[i]) {
            values.push_back({ m_store.column(i).info.name, m_pending[i] });
        }
    }
    return values;
}

void Table::postEdit()
{
    const quint32 row = m_view[size_t(m_current)];
    try {
        // The database is written first and the store only after success. On failure the edit is
        // cancelled, discarding the pending values, and the error is passed on.
        m_backend->update(m_store.key(row), assignedValues());
    } catch (...) {
        cancel();
        throw;
    }
    for (size_t i = 0; i < m_store.columnCount(); ++i) {
        if (m_assigned[i]) {
            // The store takes the pending values as written; the row is not read back after an
            // edit.
            m_store.setValue(row, i, m_pending[i]);
        }
    }
    m_pending.clear();
    m_assigned.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
    Q_EMIT currentValuesChanged();
}

void Table::postInsert(const std::function<void(qint64 key)> &sameTransaction)
{
    qint64 key = 0;
    try {
        if (sameTransaction) {
            m_backend->inTransaction([&] {
                key = m_backend->insert(assignedValues());
                sameTransaction(key);
            });
        } else {
            key = m_backend->insert(assignedValues());
        }
    } catch (...) {
        // On failure the pending row is dropped before the error is passed on.
        cancel();
        throw;
    }
    const int position = int(m_view.size());
    if (m_rowsUnread) {
        // Written; it is read with all the others when someone looks.
        dropNewRow(position);
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentChanged();
        return;
    }
    // readRow appends at the store's end, so the new row's storage index is the size before the
    // read.
    const auto storageRow = quint32(m_store.size());
    bool inView = false;
    // A read-back failure is held until the state and signals are settled, so observers see a
    // consistent view when the error reaches the caller.
    std::exception_ptr unreadable;
    try {
        // Read the row back: the database fills the key and any defaults.
        m_backend->readRow(key, m_store);
        // The same test the view was built with, compiled anew: the row may
        // hold a text no row held before.
        inView = !filterActive() || CompiledFilter(m_store, m_filterClauses).matches(storageRow);
    } catch (...) {
        // Written, but unreadable: it stays out of view until the next refresh.
        unreadable = std::current_exception();
    }
    // With 3 rows in view, the pending row sat at 3; the new row is pushed as view row 3 and stays
    // current. Only rowChanged is sent, because the row count stays 4.
    if (inView) {
        // The new row takes the place the pending row had and stays current.
        m_pending.clear();
        m_assigned.clear();
        m_state = State::Browse;
        m_view.push_back(storageRow);
        m_current = position;
        m_eof = false;
        Q_EMIT rowChanged(position);
    } else {
        // Written, but outside the view: it leaves the view.
        dropNewRow(position);
    }
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentChanged();
    Q_EMIT currentValuesChanged();
    if (unreadable) {
        // The row is already in the database; the error reports only that it could not be shown.
        std::rethrow_exception(unreadable);
    }
}

// Takes the pending insert row out of the view and puts the cursor back on m_beforeInsert, clamped
// to the view: with 4 rows and m_beforeInsert -1, the cursor goes to 0. Callers send stateChanged
// themselves.
void Table::dropNewRow(int position)
{
    Q_EMIT rowAboutToBeRemoved(position);
    m_pending.clear();
    m_assigned.clear();
    m_state = State::Browse;
    m_current = m_view.empty() ? -1 : qBound(0, m_beforeInsert, int(m_view.size()) - 1);
    m_eof = m_view.empty();
    Q_EMIT rowRemoved(position);
}

void Table::removeFromView(int viewRow)
{
    Q_EMIT rowAboutToBeRemoved(viewRow);
    // The store row is killed so later rebuilds skip it through isAlive, and its view entry is
    // erased.
    m_store.kill(m_view[size_t(viewRow)]);
    m_view.erase(m_view.begin() + viewRow);
    // The next row becomes current, or the previous one when the last went.
    if (m_view.empty()) {
        // With 5 rows, removing row 4 moves the cursor to 3, and removing row 2 leaves it on 2,
        // now the row that followed.
        m_current = -1;
    } else if (viewRow >= int(m_view.size())) {
        m_current = int(m_view.size()) - 1;
    } else {
        m_current = viewRow;
    }
    m_eof = m_view.empty();
    Q_EMIT rowRemoved(viewRow);
    Q_EMIT currentChanged();
}

void Table::remove()
{
    requireOpen();
    // Deleting the insert row only discards it; nothing is written.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit) {
        // An open edit is discarded, not posted, before the row is deleted.
        cancel();
    }
    needRows();
    if (m_view.empty()) {
        throw AppError(EmptyDataset);
    }
    // The database delete runs first, so if it throws the view is left as it was.
    m_backend->remove({ m_store.key(m_view[size_t(m_current)]) });
    removeFromView(m_current);
}

qsizetype Table::removeAllInView()
{
    requireOpen();
    completePending();
    needRows();
    if (m_view.empty()) {
        return 0;
    }
    std::vector<qint64> keys;
    keys.reserve(m_view.size());
    for (const quint32 row : m_view) {
        keys.push_back(m_store.key(row));
    }
    // If the backend throws, nothing below runs and the view keeps every row.
    m_backend->remove(keys);
    const auto removed = qsizetype(m_view.size());
    resetView([&] {
        for (const quint32 row : m_view) {
            m_store.kill(row);
        }
        m_view.clear();
        m_current = -1;
        m_eof = true;
    });
    return removed;
}

bool Table::locate(const QString &field, const QString &key)
{
    requireOpen();
    completePending();
    needRows();
    const int index = fieldIndex(field);
    if (index < 0) {
        return false;
    }
    const auto &c = m_store.column(size_t(index));
    for (size_t i = 0; i < m_view.size(); ++i) {
        bool match = false;
        const quint32 row = m_view[i];
        // Text cells hold ids into the column's string table; id 0 never matches, and other ids
        // compare their string exactly and with case.
        if (c.info.kind == ColumnStore::Kind::Text) {
            const quint32 id = c.ids[row];
            match = id != 0 && c.strings[id] == key;
        } else {
            const QVariant v = m_store.value(row, size_t(index));
            // Other kinds compare by their QVariant text, so for an Integer column key "7" matches
            // 7 but "07" does not.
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
    // Inside a Walk no currentChanged is sent; the Walk's destructor sends one at the end when
    // needed.
    if (moved && m_walks == 0) {
        Q_EMIT currentChanged();
    }
}

void Table::first()
{
    requireOpen();
    completePending();
    needRows();
    setCurrent(m_view.empty() ? -1 : 0);
}

void Table::next()
{
    requireOpen();
    completePending();
    needRows();
    if (m_current + 1 < int(m_view.size())) {
        setCurrent(m_current + 1);
    } else {
        // At the last row next() keeps the cursor and only sets eof, so a loop of next() until
        // eof() visits each row once.
        m_eof = true;
    }
}

void Table::prior()
{
    requireOpen();
    completePending();
    needRows();
    if (m_current > 0) {
        setCurrent(m_current - 1);
    }
}

void Table::last()
{
    requireOpen();
    completePending();
    needRows();
    // Unlike first(), last() also sets eof.
    setCurrent(m_view.empty() ? -1 : int(m_view.size()) - 1, true);
}

void Table::moveTo(int viewRow)
{
    requireOpen();
    needRows();
    // Choosing the row already current keeps a pending edit open, and moving elsewhere completes
    // it first. An out-of-range row is ignored, but only after that completion.
    if (viewRow == m_current) {
        return;
    }
    completePending();
    if (viewRow < 0 || viewRow >= int(m_view.size())) {
        return;
    }
    setCurrent(viewRow);
}

void Table::setFilter(const QString &text)
{
    if (text == m_filterText) {
        return;
    }
    // When the filter applies now, the text is parsed and its fields checked before any member
    // changes, so an unknown field throws with the old filter still in place.
    const QList<FilterClause> clauses = parseFilter(text);
    // With filtering off or the table closed, the text is only stored, and its fields are checked
    // when filtering is switched on.
    if (m_filtered && isOpen()) {
        checkFilterFields(clauses);
        completePending();
    }
    m_filterText = text;
    m_filterClauses = clauses;
    if (m_filtered && isOpen()) {
        needRows();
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
    // Going through the text means the text comparison in setFilter decides whether anything
    // changed.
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
        needRows();
        resetView([&] { rebuildViewAtFirst(); });
    }
}

// Saves the cursor so code that walks the rows can restore it. m_walks counts nested walks and
// keeps currentChanged quiet meanwhile. needRows runs before m_current is read, so the saved row
// is the one after an on-demand read.
Table::Walk::Walk(Table &table)
    : m_table(table)
    , m_row((table.needRows(), table.m_current))
    , m_eof(table.m_eof)
{
    ++m_table.m_walks;
}

Table::Walk::~Walk()
{
    Table &t = m_table;
    --t.m_walks;
    if (t.m_state != State::Browse) {
        // Nothing moves a row that is being edited; closed, there is no row.
        return;
    }
    // The saved row is clamped to the view: a walk begun on row 7 that leaves 5 rows returns the
    // cursor to 4.
    const int restored = t.m_view.empty() ? -1 : qBound(0, m_row, int(t.m_view.size()) - 1);
    const bool moved = restored != t.m_current;
    t.m_current = restored;
    t.m_eof = m_eof || t.m_view.empty();
    // Views were last told of the row the walk began on.
    if ((moved || restored != m_row) && t.m_walks == 0) {
        Q_EMIT t.currentChanged();
    }
}
