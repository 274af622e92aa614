/*
 * Serves a table view the rows of a list whose texts, notes and done state come from functions the
 * program sets; the model itself keeps only the row count and one check flag per row. setRows
 * resets everything at once, while the other setters only emit dataChanged so the view asks data()
 * again for the rows it shows. data() answers in a fixed order: the done look, then the check
 * column, then the text, then the note. For drag and drop the model gives only flags and
 * dropPosition and never moves a row itself.
 */
#include "ListboxModel.h"

#include <QTextDocument>

#include <QColor>
#include <QFont>

#include <algorithm>

ListboxModel::ListboxModel(const QStringList &headings, int checkColumn, QObject *parent)
    : QAbstractTableModel(parent), mheadings(headings), mcheckColumn(checkColumn)
{}

void ListboxModel::setRows(int rowCount, CellText cellText)
{
    beginResetModel();
    mrowCount = rowCount;
    mcellText = std::move(cellText);
    // A flag per row exists only when there is a check column; without one the list stays empty,
    // so cellCheck is false and setCellCheck does nothing for every row.
    mchecks.fill(false, mcheckColumn >= 0 ? rowCount : 0);
    endResetModel();
}

bool ListboxModel::cellCheck(int row) const
{
    return row >= 0 && row < mchecks.size() && mchecks.at(row);
}

void ListboxModel::setCellCheck(int row, bool checked)
{
    // An out-of-range row or an unchanged mark sends no dataChanged, and unlike setData no
    // cellToggled goes out.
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
    // A done row changes colour, font and tooltip in every cell, so the whole table is reported,
    // with no roles named.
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
    // Foreground and font follow the done function for every row, but the tooltip only for done
    // rows, so a row that is not done still gets its note as tooltip further down.
    if (mrowDone && (role == Qt::ForegroundRole || role == Qt::FontRole ||
                     (role == Qt::ToolTipRole && mrowDone(index.row())))) {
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
    // Only the check state is given here, so cellText is never asked for this column and no note
    // tints it.
    if (index.column() == mcheckColumn) {
        if (role == Qt::CheckStateRole)
            return mchecks.at(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole && mcellText)
        return mcellText(index.row(), index.column());
    if ((role == Qt::ToolTipRole || role == Qt::BackgroundRole) && mrowNote) {
        const QString note = mrowNote(index.row());
        if (note.isEmpty())
            return {};
        // A note quotes the host's text: a tooltip would take "<b>" in it
        // for markup, so it goes out as the markup of that plain text.
        return role == Qt::ToolTipRole ? QVariant(Qt::convertFromPlainText(note))
                                       : QVariant(noteBackground);
    }
    return {};
}

void ListboxModel::setRowNote(RowNote rowNote)
{
    mrowNote = std::move(rowNote);
    notesChanged();
}

void ListboxModel::notesChanged()
{
    if (mrowCount > 0)
        emit dataChanged(index(0, 0), index(mrowCount - 1, columnCount() - 1),
                         {Qt::ToolTipRole, Qt::BackgroundRole});
}

QVariant ListboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < mheadings.size())
        return mheadings.at(section);
    return {};
}

Qt::ItemFlags ListboxModel::flags(const QModelIndex &index) const
{
    // Below the last row is the list itself: a drop there puts the row last.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Every cell also takes drops, so a row can be dropped onto another; the check column can be
    // toggled but not dragged, so clicking a box starts no drag.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (index.column() == mcheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    else
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

bool ListboxModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the view calls this, when the host clicks a check box.
    if (role != Qt::CheckStateRole || !index.isValid() || index.model() != this ||
        index.column() != mcheckColumn || index.row() >= mrowCount)
        return false;
    // Any value other than Qt::Checked clears the mark, so a partly checked state counts as
    // cleared.
    mchecks[index.row()] = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // The mark is stored before cellToggled goes out, so a handler reading cellCheck sees the new
    // state.
    emit cellToggled(index.row(), index.column());
    return true;
}

int ListboxModel::dropPosition(int draggedRow, int insertBefore) const
{
    // The position the moved row takes once it is out of its old place.
    const int newPosition =
        draggedRow >= 0 && insertBefore > draggedRow ? insertBefore - 1 : insertBefore;
    // Capped at the last row: a drop at the end of 5 rows (insertBefore 5) gives 4 whether the row
    // came from 1 or from elsewhere; an empty list gives 0.
    return std::min(newPosition, std::max(0, mrowCount - 1));
}
