#pragma once

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <map>

class QToolButton;
#include "Table.h"
class TableModel;

// Small data-aware widgets: each shows the current row of a table and
// follows it, as the forms' designed controls did. They are generic; the
// forms say which table and field each one serves.

// A line edit bound to one field of the current row. Typing puts the row into
// edit state (or begins a row on an empty table) and assigns the field; the
// row is written by whoever posts next (a button, a move to another row).
class DBEdit : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBEdit)

public:
    explicit DBEdit(QWidget *parent = nullptr);

    void bind(Table *table, const QString &field);
    Table *table() const { return m_table; }
    const QString &field() const { return m_field; }

private:
    void showValue();
    void typed(const QString &text);

    QPointer<Table> m_table;
    QString m_field;
};

// A label showing one field of the current row.
class DBText : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBText)

public:
    explicit DBText(QWidget *parent = nullptr);

    void bind(Table *table, const QString &field);

private:
    void showValue();

    QPointer<Table> m_table;
    QString m_field;
};

// A row of small buttons that move through a table and change its current
// row; each button is enabled only when its action applies.
class DBNavigator : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBNavigator)

public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static QList<Button> allButtons();

    explicit DBNavigator(const QList<Button> &buttons, QWidget *parent = nullptr);

    void bind(Table *table);
    // nullptr for a button this navigator does not have.
    QToolButton *button(Button which) const;

    // What a click of the button does; the delete asks first.
    void click(Button which);

    // The question asked before a row is deleted.
    static QString deleteQuestion();

private:
    void updateButtons();

    QPointer<Table> m_table;
    std::map<Button, QToolButton *> m_buttons;
};

// A grid over a table: one line per row in view, the chosen fields as
// columns. The highlighted line is the table's current row, both ways:
// clicking a line moves the table there, and the table's moves select it.
// Columns are read-only unless marked editable; read-only ones can be shaded.
// Rows have one fixed height so that a journal of a million rows scrolls
// without measuring them.
class DBGrid : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBGrid)

public:
    struct Column {
        QString field;
        QString title;
        int width = 64;
        bool editable = false;
    };

    explicit DBGrid(QWidget *parent = nullptr);

    void bind(Table *table, const QList<Column> &columns);
    Table *table() const { return m_table; }

    // Background of the columns that cannot be edited (none when invalid).
    void setReadOnlyBackground(const QColor &colour);

private:
    class ShadedDelegate;

    void followTable();
    void currentLineChanged(const QModelIndex &current);
    void applyColumns();

    QPointer<Table> m_table;
    TableModel *m_model = nullptr;
    QList<Column> m_columns;
    QColor m_readOnlyBackground;
    ShadedDelegate *m_shade;
    bool m_following = false;
    int m_changing = 0; // the table is changing its rows
};
