#pragma once

#include "common/ListboxModel.h"

#include <QStringList>
#include <QTableView>

// The list box of the console and the play panel: a heading row that never
// sorts, at most one selected row, whole-row selection.
class TWListbox : public QTableView
{
    Q_OBJECT

public:
    explicit TWListbox(const QStringList &headings, int checkColumn = -1,
                       QWidget *parent = nullptr);

    ListboxModel *rows() const { return mmodel; }
    int rowCount() const { return mmodel->rowCount(); }

    // Replaces all rows. A selection is lost, which is reported as a change.
    void setRows(int rowCount, ListboxModel::CellText cellText);
    void removeAllRows() { setRows(0, {}); }

    int selectedRow() const;
    // Selects `row`; -1, or a row that does not exist, clears the selection.
    void setSelectedRow(int row);

    // The position a dragged (selected) row takes when dropped at this
    // point of the viewport.
    int dropPosition(const QPoint &viewportPosition) const;

    // Column widths as fractions of the list's width (for example 0.7, 0.15,
    // 0.15), kept on every resize.
    void setColumnFractions(const QList<double> &fractions);

signals:
    void cellAction(int row, int column);
    // A key was pressed; the list box handles it afterwards (but Space).
    void keyDown(QKeyEvent *event);
    void change();
    void doubleClick();
    // A dragged row was dropped so that it takes position `newPosition`.
    void dragReorderRows(int newPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyColumnFractions();

    ListboxModel *mmodel;
    QList<double> mfractions;
};
