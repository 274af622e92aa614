#include "TWListbox.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

TWListbox::TWListbox(const QStringList &headings, int checkColumn, QWidget *parent)
    : QTableView(parent), mmodel(new ListboxModel(headings, checkColumn, this))
{
    setModel(mmodel);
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
    horizontalHeader()->setStretchLastSection(true);
    connect(mmodel, &ListboxModel::cellToggled, this, &TWListbox::cellAction);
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
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TWListbox::setSelectedRow(int row)
{
    if (row < 0 || row >= mmodel->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = mmodel->index(row, 0);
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
    // Each column its share, but the short ones never narrower than their
    // heading: the first column, the text, gives way.
    const int width = viewport()->width();
    QList<int> widths;
    int others = 0;
    for (int column = 0; column < mfractions.size(); ++column) {
        int w = int(width * mfractions.at(column));
        if (column > 0) {
            w = std::max(w, horizontalHeader()->sectionSizeHint(column));
            others += w;
        }
        widths << w;
    }
    if (!widths.isEmpty())
        widths[0] = std::max(0, std::min(widths[0], width - others));
    for (int column = 0; column < widths.size(); ++column)
        setColumnWidth(column, widths.at(column));
}

void TWListbox::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyColumnFractions();
}

void TWListbox::keyPressEvent(QKeyEvent *event)
{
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
    if (indexAt(event->position().toPoint()).isValid())
        emit doubleClick();
}

int TWListbox::dropPosition(const QPoint &viewportPosition) const
{
    // Dropped on the upper half of a row: before it; lower half: after it;
    // below the last row: at the end.
    const QModelIndex target = indexAt(viewportPosition);
    int insertBefore = mmodel->rowCount();
    if (target.isValid()) {
        const QRect rowRect = visualRect(target);
        insertBefore =
            viewportPosition.y() < rowRect.center().y() ? target.row() : target.row() + 1;
    }
    return mmodel->dropPosition(selectedRow(), insertBefore);
}

void TWListbox::dropEvent(QDropEvent *event)
{
    // The handler moves the row in the program's data and refills the list;
    // the view itself never moves a row.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    emit dragReorderRows(dropPosition(event->position().toPoint()));
}
