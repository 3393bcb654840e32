/*
 * An item model that mirrors a Table's current view: each table signal is turned into the matching
 * begin/end call of QAbstractTableModel, so attached views follow inserts, removals, resets and
 * cell changes exactly. Column-to-field indexes are looked up once at construction and again at
 * every view reset. Reads go through Table::valueAt by view position, while an edit moves the
 * table to the row, puts it into edit state and assigns the value, reporting failures through the
 * error handler.
 */
#include "TableModel.h"

#include "Table.h"

#include <QDate>
#include <QLocale>

TableModel::TableModel(Table *table, const QList<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_columns(columns)
{
    resolveFields();
    // Paired with the endResetModel below, so views never see rows in between.
    connect(table, &Table::viewAboutToReset, this, [this] { beginResetModel(); });
    connect(table, &Table::viewReset, this, [this] {
        // The table may have been reopened with other columns, so field positions are looked up
        // again before the model reports itself reset.
        resolveFields();
        endResetModel();
    });
    connect(table, &Table::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(table, &Table::rowInserted, this, [this](int) { endInsertRows(); });
    connect(table, &Table::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(table, &Table::rowRemoved, this, [this](int) { endRemoveRows(); });
    // The guard keeps a row the model does not have, such as -1, from producing invalid indexes.
    connect(table, &Table::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount()) {
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    });
    connect(table, &Table::currentChanged, this, [this] { Q_EMIT currentRowChanged(m_table->currentRow()); });
    // Once the table is gone, rowCount reports 0; the reset tells views to drop everything they
    // show.
    connect(table, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_fieldIndexes.clear();
        endResetModel();
    });
}

void TableModel::resolveFields()
{
    // One entry per column, in column order, holding the table's field position or -1 when the
    // field is absent.
    m_fieldIndexes.clear();
    for (const Column &c : std::as_const(m_columns)) {
        m_fieldIndexes.append(m_table->fieldIndex(c.field));
    }
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->rowCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString TableModel::displayText(const QVariant &value)
{
    // Both an invalid and a null value give an empty cell.
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::QDate) {
        return QLocale::system().toString(value.toDate(), QLocale::ShortFormat);
    }
    return value.toString();
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const QVariant value = m_table->valueAt(index.row(), m_fieldIndexes.at(index.column()));
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value);
    case Qt::EditRole:
        // An editor gets a date as the text the cell shows; other values are given as stored.
        return value.typeId() == QMetaType::QDate ? displayText(value) : value;
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns.at(section).title) : QVariant();
    }
    // The vertical header marks only the current row; every other row header is blank.
    return m_table && section == m_table->currentRow() ? QVariant(QStringLiteral("\u25B6")) : QVariant();
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_columns.at(index.column()).editable) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_table || !m_columns.at(index.column()).editable) {
        return false;
    }
    try {
        // edit and setValue act on the current row, so the table is first moved to the row being
        // edited.
        if (index.row() != m_table->currentRow()) {
            m_table->moveTo(index.row());
        }
        m_table->edit();
        m_table->setValue(m_columns.at(index.column()).field, value);
        return true;
    } catch (...) {
        if (m_onError) {
            m_onError();
        }
        return false;
    }
}
