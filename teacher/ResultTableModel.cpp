/*
 * Shows rows that were computed beforehand as a flat Qt table. setRows replaces every row in one
 * model reset, and data formats each cell by its column's kind for display, alignment and
 * tooltips.
 */
#include "ResultTableModel.h"

#include <QDate>
#include <QLocale>

using namespace Qt::StringLiterals;
using Kind = ResultColumn::Kind;

ResultTableModel::ResultTableModel(QList<ResultColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{ }

void ResultTableModel::setRows(QList<ResultRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ResultTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ResultTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    // value() gives an invalid QVariant when a row is shorter than the column list, so the missing
    // cells show empty.
    const QVariant &v = m_rows[index.row()].value(index.column());
    const Kind kind = m_columns[index.column()].kind;
    // Alignment is answered even for null cells: text columns left, numbers and dates right.
    if (role == Qt::TextAlignmentRole) {
        return kind == Kind::Text ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                  : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Text columns give their raw value as a tooltip, so that a cut text can be read in full.
    if (role == Qt::ToolTipRole && kind == Kind::Text) {
        return v;
    }
    if (role != Qt::DisplayRole || !v.isValid() || v.isNull()) {
        return {};
    }
    switch (kind) {
    case Kind::Real:
        // Reals get one decimal in the user's locale: 72.46 shows as "72.5", or as "72,5" in a
        // Russian locale.
        return QLocale().toString(v.toDouble(), 'f', 1);
    case Kind::Date:
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case Kind::Integer:
    case Kind::Text:
        break;
    }
    // Integers and texts are returned unformatted.
    return v;
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
        return m_columns[section].title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
