#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <functional>

// The rows of a list box: texts come from a function over the program's own
// data, so filling even thousands of rows is one model reset. One column may
// hold a check box per row (the mark).
class ListboxModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using CellText = std::function<QString(int row, int column)>;

    explicit ListboxModel(const QStringList &headings, int checkColumn = -1,
                          QObject *parent = nullptr);

    // Replaces all rows; every mark starts cleared.
    void setRows(int rowCount, CellText cellText);
    int checkColumn() const { return mcheckColumn; }

    // Marks set by the program are not reported as the host's clicks.
    bool cellCheck(int row) const;
    void setCellCheck(int row, bool checked);

    // Rows that are done show dimmed and in italics, with `tooltip`. The
    // function is asked at every paint, so it outlives setRows.
    void setRowDone(std::function<bool(int row)> done, const QString &tooltip);
    // The row's look may have changed.
    void restyleRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::DropActions supportedDropActions() const override;

signals:
    // The host toggled the mark of a row.
    void cellToggled(int row, int column);

private:
    QStringList mheadings;
    int mcheckColumn;
    int mrowCount = 0;
    CellText mcellText;
    QList<bool> mchecks;
    std::function<bool(int row)> mrowDone;
    QString mdoneTooltip;
};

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
