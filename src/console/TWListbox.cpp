/*
 * Implements the list box's model and view. ListboxModel serves cell texts from a callback, one
 * check column backed by a bool list, and a "done" style for rows; TWListbox shows it with a
 * single whole-row selection. It turns the model's check toggles, selection changes, key presses,
 * double clicks and drops into its own signals. The view never moves a row: a drop only reports
 * the target position, and the owner refills the list with setRows.
 */
#include "TWListbox.h"

#include <QColor>
#include <QDropEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

ListboxModel::ListboxModel(const QStringList &headings, int checkColumn, QObject *parent)
    : QAbstractTableModel(parent), mheadings(headings), mcheckColumn(checkColumn)
{}

// A reset makes attached views drop all indexes and selections; the marks list is sized only when
// a check column exists.
void ListboxModel::setRows(int rowCount, CellText cellText)
{
    beginResetModel();
    mrowCount = rowCount;
    mcellText = std::move(cellText);
    mchecks.fill(false, mcheckColumn >= 0 ? rowCount : 0);
    endResetModel();
}

bool ListboxModel::cellCheck(int row) const
{
    // Out-of-range rows, and every row when there is no check column, read as unchecked.
    return row >= 0 && row < mchecks.size() && mchecks.at(row);
}

void ListboxModel::setCellCheck(int row, bool checked)
{
    // An unchanged mark emits nothing, so the view repaints only on real changes.
    if (row < 0 || row >= mchecks.size() || mchecks.at(row) == checked)
        return;
    mchecks[row] = checked;
    const QModelIndex cell = index(row, mcheckColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void ListboxModel::setRowDone(std::function<bool(int row)> done, const QString &tooltip)
{
    mrowDone = std::move(done);
    mdoneTooltip = tooltip;
    // Every cell may change its look, so the whole table is reported; with no rows there is no
    // valid range to report.
    if (mrowCount > 0)
        emit dataChanged(index(0, 0), index(mrowCount - 1, columnCount() - 1));
}

void ListboxModel::restyleRow(int row)
{
    if (row >= 0 && row < mrowCount)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Qt::DropActions ListboxModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

int ListboxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mrowCount;
}

int ListboxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mheadings.size());
}

QVariant ListboxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mrowCount)
        return {};
    // For these three roles the done style wins in every column; a row that is not done gets no
    // colour, font or tooltip at all.
    if (mrowDone &&
        (role == Qt::ForegroundRole || role == Qt::FontRole || role == Qt::ToolTipRole)) {
        if (!mrowDone(index.row()))
            return {};
        if (role == Qt::ForegroundRole)
            return QColor(Qt::gray);
        if (role == Qt::ToolTipRole)
            return mdoneTooltip;
        QFont font;
        font.setItalic(true);
        return font;
    }
    // The check column shows only a box, never text.
    if (index.column() == mcheckColumn) {
        if (role == Qt::CheckStateRole)
            return mchecks.at(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // Without a callback, as after removeAllRows, cells are blank.
    if (role == Qt::DisplayRole && mcellText)
        return mcellText(index.row(), index.column());
    return {};
}

QVariant ListboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headings, and headings beyond the list's length, are empty.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < mheadings.size())
        return mheadings.at(section);
    return {};
}

Qt::ItemFlags ListboxModel::flags(const QModelIndex &index) const
{
    // Dropping is allowed on every cell and on the empty area below the rows; cells of the check
    // column cannot start a drag.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (index.column() == mcheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    else if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

bool ListboxModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the view calls this, when the host clicks a check box.
    if (role != Qt::CheckStateRole || index.column() != mcheckColumn || index.row() >= mrowCount)
        return false;
    // Qt passes the new state as an int of Qt::CheckState; a partial state counts as unchecked.
    mchecks[index.row()] = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Emitted only here, so only the host's clicks reach TWListbox::cellAction.
    emit cellToggled(index.row(), index.column());
    return true;
}

TWListbox::TWListbox(const QStringList &headings, int checkColumn, QWidget *parent)
    : QTableView(parent), mmodel(new ListboxModel(headings, checkColumn, this))
{
    setModel(mmodel);
    // Whole rows with single selection keep at most one row selected, which selectedRow relies on.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    // The last column fills the rest until setColumnFractions takes over the widths.
    horizontalHeader()->setStretchLastSection(true);
    connect(mmodel, &ListboxModel::cellToggled, this, &TWListbox::cellAction);
    // Connected after setModel, which replaces the selection model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TWListbox::change);
}

void TWListbox::setRows(int rowCount, ListboxModel::CellText cellText)
{
    // A reset clears the selection without telling; the list tells.
    const bool hadSelection = selectedRow() >= 0;
    mmodel->setRows(rowCount, std::move(cellText));
    if (hadSelection)
        emit change();
}

int TWListbox::selectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    // With whole-row selection, selectedRows holds at most the one selected row.
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TWListbox::setSelectedRow(int row)
{
    if (row < 0 || row >= mmodel->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = mmodel->index(row, 0);
    // Making it the current index as well lets keyboard navigation start from the chosen row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

void TWListbox::setColumnFractions(const QList<double> &fractions)
{
    mfractions = fractions;
    horizontalHeader()->setStretchLastSection(false);
    applyColumnFractions();
}

void TWListbox::applyColumnFractions()
{
    const int width = viewport()->width();
    // Only columns with a fraction are set, truncated to whole pixels: 0.7 of a 500-pixel viewport
    // gives 350. Fractions summing to less than 1 leave space at the right, since stretching is
    // off.
    for (int column = 0; column < mfractions.size(); ++column)
        setColumnWidth(column, int(width * mfractions.at(column)));
}

void TWListbox::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the viewport first, so the fractions use the new width.
    QTableView::resizeEvent(event);
    applyColumnFractions();
}

void TWListbox::keyPressEvent(QKeyEvent *event)
{
    // Emitted before the table acts on the key, so a handler sees the selection as it was before
    // the key.
    emit keyDown(event);
    // Space belongs to the handlers alone; the table would toggle the check
    // box a second time.
    if (event->key() == Qt::Key_Space)
        return;
    QTableView::keyPressEvent(event);
}

void TWListbox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Double clicks on the empty space below the rows are not reported.
    if (indexAt(event->position().toPoint()).isValid())
        emit doubleClick();
}

int TWListbox::dropPosition(const QPoint &viewportPosition) const
{
    // Dropped on the upper half of a row: before it; lower half: after it;
    // below the last row: at the end.
    const int dragged = selectedRow();
    const QModelIndex target = indexAt(viewportPosition);
    int insertBefore = mmodel->rowCount();
    if (target.isValid()) {
        const QRect rowRect = visualRect(target);
        // With five rows and row 1 dragged, a drop on the lower half of row 3 gives insertBefore 4
        // and newPosition 3; a drop below the last row gives 5, then 4.
        insertBefore =
            viewportPosition.y() < rowRect.center().y() ? target.row() : target.row() + 1;
    }
    // The position the moved row takes once it is out of its old place.
    const int newPosition =
        dragged >= 0 && insertBefore > dragged ? insertBefore - 1 : insertBefore;
    // Clamped to the last row's index, and to 0 on an empty list.
    return std::min(newPosition, std::max(0, mmodel->rowCount() - 1));
}

void TWListbox::dropEvent(QDropEvent *event)
{
    // The handler moves the row in the program's data and refills the list;
    // the view itself never moves a row.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    emit dragReorderRows(dropPosition(event->position().toPoint()));
}
