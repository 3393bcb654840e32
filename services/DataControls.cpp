/*
 * Data-aware controls that show and change the current row of a Table. DBEdit and DBText show one
 * field of that row and refresh on the table's move, value, reset and state signals, and DBEdit
 * writes each keystroke back through edit() and setValue(). DBNavigator is a row of tool buttons
 * with drawn icons; they call the table's moves and edits and are enabled from its state. DBGrid
 * puts a TableModel over the table and keeps the view's current line and the table's current row
 * in step both ways. m_following and m_changing stop either side from echoing the other. Each bind
 * first disconnects the previous table.
 */
#include "DataControls.h"

#include "ErrorHandler.h"
#include "Messages.h"
#include "Table.h"
#include "TableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The field's text on the current row; empty when the table is closed or
// lacks the field, so that a control bound early shows nothing.
QString currentText(const Table *table, const QString &field)
{
    // Every check comes before value(), so value() is reached only for an open table that has the
    // field.
    if (!table || !table->isOpen() || table->fieldIndex(field) < 0) {
        return {};
    }
    return TableModel::displayText(table->value(field));
}

// The navigator's pictures, drawn rather than shipped: triangles for moves,
// plus and minus, a check and a cross, a turning arrow.
QIcon navigatorGlyph(DBNavigator::Button button)
{
    using B = DBNavigator::Button;
    // Each shape is laid out in this 16x16 square on a transparent background, so only the glyph
    // itself is painted.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // left(x) draws a triangle 5 wide, from y 3 to 13, with its tip at x pointing left; right(x)
    // has its base at x and points right. For example, left(7) covers x 7 to 12.
    auto left = [&](qreal x) { p.drawPolygon(QPolygonF { QPointF(x + 5, 3), QPointF(x + 5, 13), QPointF(x, 8) }); };
    auto right = [&](qreal x) { p.drawPolygon(QPolygonF { QPointF(x, 3), QPointF(x, 13), QPointF(x + 5, 8) }); };
    switch (button) {
    case B::First:
        // First is a bar at x 4 to 6, beside the tip of a left triangle that runs from 7 to 12.
        p.drawRect(QRectF(4, 3, 2, 10));
        left(7);
        break;
    case B::Prior:
        left(5);
        break;
    case B::Next:
        right(6);
        break;
    case B::Last:
        right(4);
        // Last mirrors First: a right triangle from 4 to 9, then a bar at 10 to 12 beyond its tip.
        p.drawRect(QRectF(10, 3, 2, 10));
        break;
    case B::Insert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case B::Delete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case B::Edit:
        p.drawPolygon(QPolygonF { QPointF(3, 11), QPointF(13, 11), QPointF(8, 5) });
        break;
    case B::Post:
        // The brush is removed so the check is stroked only, not filled as a closed shape.
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF { QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4) });
        break;
    case B::Cancel:
        p.setPen(QPen(QColor(128, 0, 0), 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case B::Refresh: {
        p.setPen(QPen(QColor(0, 0, 128), 1.6));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree. The arc starts at the top and runs 270
        // degrees anticlockwise, which leaves the top-right quarter open for the arrowhead drawn
        // next.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 128));
        p.drawPolygon(QPolygonF { QPointF(7, 0.5), QPointF(11, 3), QPointF(7, 5.5) });
        break;
    }
    }
    return QIcon(pixmap);
}

QString navigatorName(DBNavigator::Button button)
{
    using B = DBNavigator::Button;
    // Each button gets a fixed object name, so it can be looked up by name with findChild.
    switch (button) {
    case B::First:
        return u"nbFirst"_s;
    case B::Prior:
        return u"nbPrior"_s;
    case B::Next:
        return u"nbNext"_s;
    case B::Last:
        return u"nbLast"_s;
    case B::Insert:
        return u"nbInsert"_s;
    case B::Delete:
        return u"nbDelete"_s;
    case B::Edit:
        return u"nbEdit"_s;
    case B::Post:
        return u"nbPost"_s;
    case B::Cancel:
        return u"nbCancel"_s;
    case B::Refresh:
        return u"nbRefresh"_s;
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QString navigatorHint(DBNavigator::Button button)
{
    using B = DBNavigator::Button;
    // The tooltip text of each button.
    switch (button) {
    case B::First:
        return u"Первая запись"_s;
    case B::Prior:
        return u"Предыдущая запись"_s;
    case B::Next:
        return u"Следующая запись"_s;
    case B::Last:
        return u"Последняя запись"_s;
    case B::Insert:
        return u"Вставить запись"_s;
    case B::Delete:
        return u"Удалить запись"_s;
    case B::Edit:
        return u"Изменить запись"_s;
    case B::Post:
        return u"Сохранить изменения"_s;
    case B::Cancel:
        return u"Отменить изменения"_s;
    case B::Refresh:
        return u"Обновить данные"_s;
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace

// --- DBEdit -----------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // Only textEdited writes back. It fires for the user's typing but not for setText, so
    // showValue replacing the text never loops into typed.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::typed);
    showValue();
}

void DBEdit::bind(Table *table, const QString &field)
{
    // Drops every connection from the old table to this control, so a rebind never leaves two
    // tables driving it.
    if (m_table) {
        disconnect(m_table, nullptr, this, nullptr);
    }
    m_table = table;
    m_field = field;
    if (table) {
        // All four signals lead to the same refresh, because a move, changed values, a reload or a
        // state change can each change the shown text or whether it is read-only.
        connect(table, &Table::currentChanged, this, &DBEdit::showValue);
        connect(table, &Table::currentValuesChanged, this, &DBEdit::showValue);
        connect(table, &Table::viewReset, this, &DBEdit::showValue);
        connect(table, &Table::stateChanged, this, &DBEdit::showValue);
    }
    showValue();
}

void DBEdit::showValue()
{
    // Read-only while there is no open table to write into.
    setReadOnly(!m_table || !m_table->isOpen());
    const QString shown = currentText(m_table, m_field);
    // Leave the text alone while it already matches, so the cursor stays
    // where the user is typing.
    if (shown != text()) {
        setText(shown);
    }
}

void DBEdit::typed(const QString &text)
{
    if (!m_table) {
        return;
    }
    // assigned stays false if the lambda did not run to its end. The edit then shows the table's
    // value again instead of keeping text the table did not take.
    bool assigned = false;
    ErrorHandler::guarded([&] {
        m_table->edit();
        m_table->setValue(m_field, text);
        assigned = true;
    });
    if (!assigned) {
        showValue();
    }
}

// --- DBText -----------------------------------------------------------------

DBText::DBText(QWidget *parent)
    : QLabel(parent)
{ }

void DBText::bind(Table *table, const QString &field)
{
    if (m_table) {
        disconnect(m_table, nullptr, this, nullptr);
    }
    m_table = table;
    m_field = field;
    if (table) {
        connect(table, &Table::currentChanged, this, &DBText::showValue);
        connect(table, &Table::currentValuesChanged, this, &DBText::showValue);
        connect(table, &Table::viewReset, this, &DBText::showValue);
        connect(table, &Table::stateChanged, this, &DBText::showValue);
    }
    showValue();
}

void DBText::showValue()
{
    // Unlike DBEdit, the text is always set, since a label has no cursor to keep in place.
    setText(currentText(m_table, m_field));
}

// --- DBNavigator ------------------------------------------------------------

QList<DBNavigator::Button> DBNavigator::allButtons()
{
    // The full set in layout order, for callers that want every button.
    return { Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete, Button::Edit,
        Button::Post, Button::Cancel, Button::Refresh };
}

// Asked before Delete removes a row.
QString DBNavigator::deleteQuestion()
{
    return u"Удалить запись?"_s;
}

DBNavigator::DBNavigator(const QList<Button> &buttons, QWidget *parent)
    : QWidget(parent)
{
    // With no margins or spacing and Expanding size policies, the buttons sit edge to edge and
    // share the navigator's whole size.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const Button which : buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(navigatorName(which));
        button->setIcon(navigatorGlyph(which));
        button->setToolTip(navigatorHint(which));
        // A click leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setMinimumSize(1, 1);
        // Each click runs inside ErrorHandler::guarded, so an exception from a table call is
        // handled there and does not escape the slot.
        connect(button, &QToolButton::clicked, this, [this, which] { ErrorHandler::guarded([&] { click(which); }); });
        row->addWidget(button);
        // m_buttons holds only the buttons asked for. button() returns null for the others, and
        // updateButtons skips them.
        m_buttons[which] = button;
    }
    updateButtons();
}

QToolButton *DBNavigator::button(Button which) const
{
    const auto found = m_buttons.find(which);
    return found == m_buttons.end() ? nullptr : found->second;
}

void DBNavigator::bind(Table *table)
{
    if (m_table) {
        disconnect(m_table, nullptr, this, nullptr);
    }
    m_table = table;
    if (table) {
        // rowInserted and rowRemoved matter here and not to the field controls, because they
        // change the row count that enables Next, Last and Delete.
        connect(table, &Table::currentChanged, this, &DBNavigator::updateButtons);
        connect(table, &Table::stateChanged, this, &DBNavigator::updateButtons);
        connect(table, &Table::viewReset, this, &DBNavigator::updateButtons);
        connect(table, &Table::rowInserted, this, &DBNavigator::updateButtons);
        connect(table, &Table::rowRemoved, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::click(Button which)
{
    if (!m_table) {
        return;
    }
    Table &table = *m_table;
    switch (which) {
    case Button::First:
        table.first();
        break;
    case Button::Prior:
        table.prior();
        break;
    case Button::Next:
        table.next();
        break;
    case Button::Last:
        table.last();
        break;
    case Button::Insert:
        table.insert();
        break;
    case Button::Delete:
        // Answering no leaves the table as it was.
        if (Messages::instance().confirm(deleteQuestion())) {
            table.remove();
        }
        break;
    case Button::Edit:
        table.edit();
        break;
    case Button::Post:
        table.post();
        break;
    case Button::Cancel:
        table.cancel();
        break;
    case Button::Refresh:
        table.refresh();
        break;
    }
    updateButtons();
}

void DBNavigator::updateButtons()
{
    // Worked case, with an open table of 3 rows. At row 0, up is false (First and Prior off) and
    // down is true, since 0 < 2. At row 2, up is true and down is false. With no current row (-1),
    // both are false.
    const bool active = m_table && m_table->isOpen();
    const bool editing = active && m_table->isEditing();
    const int row = active ? m_table->currentRow() : -1;
    const int count = active ? m_table->rowCount() : 0;
    const bool up = row > 0;
    const bool down = row >= 0 && row < count - 1;
    const auto enable = [this](Button which, bool on) {
        if (QToolButton *b = button(which)) {
            b->setEnabled(on);
        }
    };
    enable(Button::First, up);
    enable(Button::Prior, up);
    enable(Button::Next, down);
    enable(Button::Last, down);
    enable(Button::Insert, active);
    // Delete needs at least one row. Edit is off while already editing, which is the only time
    // Post and Cancel are on.
    enable(Button::Delete, active && count > 0);
    enable(Button::Edit, active && !editing);
    enable(Button::Post, editing);
    enable(Button::Cancel, editing);
    enable(Button::Refresh, active);
}

// --- DBGrid -----------------------------------------------------------------

// Paints the cells of read-only columns on a background of their own.
class DBGrid::ShadedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by applyColumns from the grid's read-only background.
    QColor colour;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Overrides any background the model gave, so every cell of a shaded column has this
        // colour.
        option->backgroundBrush = colour;
    }
};

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent)
    , m_shade(new ShadedDelegate(this))
{
    setSortingEnabled(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One fixed height for every line: nothing is measured per row.
    QHeaderView *lines = verticalHeader();
    lines->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is 17 pixels high and cannot be made shorter; the row headers are a 12-pixel
    // strip.
    lines->setDefaultSectionSize(17);
    lines->setMinimumSectionSize(17);
    lines->setFixedWidth(12);
    lines->setDefaultAlignment(Qt::AlignCenter);
    QHeaderView *titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    // Titles do not respond to clicks, in keeping with sorting being off.
    titles->setSectionsClickable(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setStretchLastSection(false);
}

void DBGrid::bind(Table *table, const QList<Column> &columns)
{
    if (m_table) {
        disconnect(m_table, nullptr, this, nullptr);
    }
    m_table = table;
    m_columns = columns;
    // Kept until setModel has moved the view to the new model. setModel creates a new selection
    // model without deleting the old one, so the old one is deleted below.
    TableModel *oldModel = m_model;
    QItemSelectionModel *oldSelection = selectionModel();
    m_model = nullptr;
    if (table) {
        // While the table changes its rows, the selection shifts by itself;
        // that must not be taken for the user choosing another line. These
        // come before the model's own connections and so run first.
        const auto begin = [this] { ++m_changing; };
        connect(table, &Table::viewAboutToReset, this, begin);
        connect(table, &Table::rowAboutToBeInserted, this, begin);
        connect(table, &Table::rowAboutToBeRemoved, this, begin);

        QList<TableModel::Column> modelColumns;
        for (const Column &c : columns) {
            modelColumns.append({ c.field, c.title, c.editable });
        }
        // The model is created after the begin connections and before the end ones, and that order
        // is what makes begin run before the model reacts and end run after it.
        m_model = new TableModel(table, modelColumns, this);
        m_model->setErrorHandler([] { ErrorHandler::reportCurrent(); });

        // ... and these after the model's, once it has caught up.
        const auto end = [this] { m_changing = std::max(0, m_changing - 1); };
        // end never takes the count below 0, so an end signal without a matching begin does no
        // harm. Example: begin, begin, end, end gives 1, 2, 1, 0.
        connect(table, &Table::viewReset, this, end);
        connect(table, &Table::rowInserted, this, end);
        connect(table, &Table::rowRemoved, this, end);
        // The model reports the table's current-row moves, and the grid answers by moving its
        // selection.
        connect(m_model, &TableModel::currentRowChanged, this, &DBGrid::followTable);
    }
    setModel(m_model);
    if (oldSelection && oldSelection != selectionModel()) {
        delete oldSelection;
    }
    delete oldModel;
    if (selectionModel()) {
        // Connected anew for each selection model, because setModel replaced the one connected
        // before.
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) { currentLineChanged(current); });
    }
    // Column widths and delegates are set first; the selection is then placed on the table's
    // current row.
    applyColumns();
    followTable();
}

void DBGrid::setReadOnlyBackground(const QColor &colour)
{
    m_readOnlyBackground = colour;
    applyColumns();
}

void DBGrid::applyColumns()
{
    bool anyEditable = false;
    for (const Column &c : std::as_const(m_columns)) {
        anyEditable = anyEditable || c.editable;
    }
    // With any editable column, single cells are chosen and edited; otherwise whole rows are
    // selected and editing is off.
    setSelectionBehavior(anyEditable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditTriggers(anyEditable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
    m_shade->colour = m_readOnlyBackground;
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns.at(i);
        // Widths are set only with a model, since without one the view has no columns to size.
        if (m_model) {
            setColumnWidth(i, c.width);
        }
        // A read-only column is shaded only when a valid colour was set; nullptr returns the
        // column to the view's default delegate.
        setItemDelegateForColumn(i, !c.editable && m_readOnlyBackground.isValid() ? m_shade : nullptr);
    }
    viewport()->update();
}

void DBGrid::followTable()
{
    if (!m_model || !selectionModel()) {
        return;
    }
    const int row = m_table && m_table->isOpen() ? m_table->currentRow() : -1;
    // Marks this selection change as made here, so currentLineChanged does not send it back to the
    // table as a move.
    m_following = true;
    // No current row, or a row beyond the model's rows, clears the selection.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        // The column stays where the user had it. For example, column 2 on row 5 becomes column 2
        // on row 6.
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex index = m_model->index(row, column);
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == QAbstractItemView::SelectRows) {
            flags |= QItemSelectionModel::Rows;
        }
        // In row-selection mode the Rows flag highlights the whole line, not just one cell.
        selectionModel()->setCurrentIndex(index, flags);
        scrollTo(index);
    }
    m_following = false;
    // The indicator of the current line sits in the row headers.
    verticalHeader()->viewport()->update();
}

void DBGrid::currentLineChanged(const QModelIndex &current)
{
    // Ignored while followTable is moving the selection, while the table is changing its rows,
    // when unbound, or for an invalid index.
    if (m_following || m_changing > 0 || !m_table || !current.isValid()) {
        return;
    }
    // The table is already on that row, so there is nothing to move.
    if (current.row() == m_table->currentRow()) {
        return;
    }
    ErrorHandler::guarded([&] { m_table->moveTo(current.row()); });
    if (m_table && m_table->currentRow() != current.row()) {
        // The table stayed (a pending row could not be written): show its
        // row again once the view has finished handling this change.
        QMetaObject::invokeMethod(this, &DBGrid::followTable, Qt::QueuedConnection);
    }
}
