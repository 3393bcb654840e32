#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "ColumnStore.h"
#include "Filter.h"
#include "TableBackend.h"

#include <functional>
#include <memory>
#include <vector>

// A cursor over one database table, with one current row and one state, in
// the manner of a classic data-aware dataset:
//  - rows are read when the table opens; the program's own changes are seen
//    at once, other processes' changes only after the next open;
//  - values are QVariants: null (an invalid QVariant), text (QString),
//    integer (qint64) or date (QDate);
//  - Edit/Insert put one row into a pending state that Post writes;
//    Locate, Insert, First, Filter and Filtered post a pending change first.
// Rows are kept column by column (ColumnStore), so that a journal of a million
// rows opens, filters and deletes quickly and small; how they are read and
// written is the back end's business (TableBackend).
class Table : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Table)

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    // A field the table must have, with its expected kind; checked on open.
    enum class FieldKind { AutoInc, Text, Integer, Date };
    struct DeclaredField {
        QString name;
        FieldKind kind;
    };

    Table(const QString &connectionName, const QString &tableName, QObject *parent = nullptr);
    ~Table() override;

    const QString &tableName() const { return m_tableName; }
    QSqlDatabase database() const;

    // Fields checked when the table opens ("Field '%s' not found",
    // "Type mismatch for field '%s', expecting: %s actual: %s").
    void setDeclaredFields(const QList<DeclaredField> &fields);

    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    int fieldIndex(const QString &name) const; // -1 when absent

    // Read field / Write field.
    QVariant value(const QString &field) const;
    QVariant valueAt(int viewRow, int fieldIndex) const;
    void setValue(const QString &field, const QVariant &value);

    bool locate(const QString &field, const QString &key);
    void insert();
    void edit();
    // Writes the pending change. A refused change is cancelled, never left
    // pending, and the failure is thrown.
    void post();
    // Posts an insert and runs sameTransaction, given the new row's key, in
    // the same transaction: the row and whatever it writes go in together or
    // not at all.
    void post(const std::function<void(qint64 key)> &sameTransaction);
    void cancel();
    void remove(); // Delete

    // Removes every row of the current view in one transaction (all or none)
    // and returns how many went; the same rows as repeating First/Delete
    // until Eof would remove.
    qsizetype removeAllInView();

    void first();
    void next();
    void prior();
    void last();
    bool eof() const;

    // The rows in view (all rows, or the matching ones while filtered), the
    // pending new row included while inserting.
    int rowCount() const;
    // Position of the current row in the view; -1 when the view is empty.
    int currentRow() const;
    // Makes the row at this view position current (grids, navigators).
    void moveTo(int viewRow);

    // Filter: the condition as text, clauses "field = 'text'" or
    // "field = 123" joined by "and". Parsed into clauses and applied with
    // values compared as data, never spliced into SQL.
    QString filter() const { return m_filterText; }
    void setFilter(const QString &text);
    void setFilterClauses(const QList<FilterClause> &clauses);
    QList<FilterClause> filterClauses() const { return m_filterClauses; }
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);

    // The text form of clauses: single-quoted literals with inner quotes doubled.
    static QString filterText(const QList<FilterClause> &clauses) { return Filter::text(clauses); }
    // Parses a filter text; throws AppError when it cannot be read.
    static QList<FilterClause> parseFilter(const QString &text) { return Filter::parse(text); }

    // Re-reads every row from the database (the navigator's refresh).
    void refresh();

    // Set before open: the rows are read when something first looks at
    // them (a view, a move, Locate, a filter), not on open. Appending a row
    // (Insert, Post) does not look, so a program that only appends never
    // reads them.
    void setReadOnDemand(bool on) { m_readOnDemand = on; }
    // How many rows this table has read from the database since it was made.
    qint64 rowsRead() const { return m_rowsRead; }

    // While one lives, views do not follow the current row: a batch walk
    // (a report) moves it without a grid selecting and scrolling at every
    // step. At its end the table stands on its row from before again.
    class Walk {
        Q_DISABLE_COPY_MOVE(Walk)

    public:
        explicit Walk(Table &table);
        ~Walk();

    private:
        Table &m_table;
        int m_row;
        bool m_eof;
    };

Q_SIGNALS:
    // Views are told before and after every change of the rows in view, so
    // that item models can follow exactly.
    void viewAboutToReset();
    void rowAboutToBeInserted(int viewRow);
    void rowAboutToBeRemoved(int viewRow);
    // The current row moved (or the view changed under it).
    void currentChanged();
    // A value of the current row changed (pending edit, post).
    void currentValuesChanged();
    // The whole view changed: opened, closed, filtered, re-read.
    void viewReset();
    void rowInserted(int viewRow);
    void rowRemoved(int viewRow);
    void rowChanged(int viewRow);
    void stateChanged(Table::State state);

private:
    void requireOpen() const;
    // Reads the rows if they are still unread; none of the table's signals
    // go out, as for an observer they were there all along.
    void needRows() const;
    void readRows();
    void completePending();
    void rebuildView();
    // Rebuilds the view and stands on its first row.
    void rebuildViewAtFirst();
    void setCurrent(int row, bool atEnd = false);
    void setState(State s);
    bool filterActive() const { return m_filtered && !m_filterClauses.isEmpty(); }
    std::vector<TableBackend::FieldValue> assignedValues() const;
    void postEdit();
    void postInsert(const std::function<void(qint64 key)> &sameTransaction);
    // The pending new row at this position leaves the view; the table browses.
    void dropNewRow(int position);
    void removeFromView(int viewRow);
    void resetView(const std::function<void()> &change);
    QVariant converted(int field, const QVariant &value) const;
    int requireField(const QString &name) const;
    void checkFilterFields(const QList<FilterClause> &clauses) const;

    QString m_connectionName;
    QString m_tableName;
    QList<DeclaredField> m_declared;
    std::unique_ptr<TableBackend> m_backend;
    ColumnStore m_store;
    std::vector<quint32> m_view; // storage rows in view
    int m_current = -1;
    bool m_eof = true;
    State m_state = State::Inactive;
    std::vector<QVariant> m_pending; // field values while editing/inserting
    std::vector<bool> m_assigned;
    int m_beforeInsert = -1; // current row to return to when an insert is dropped
    int m_walks = 0; // Walks alive: currentChanged is held back
    QString m_filterText;
    QList<FilterClause> m_filterClauses;
    bool m_filtered = false;
    bool m_readOnDemand = false;
    bool m_rowsUnread = false;
    qint64 m_rowsRead = 0;
};
