#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>

// The rows of a list box: texts come from a function over the program's own
// data, so filling even thousands of rows is one model reset. One column may
// hold a check box per row (the mark).
class ListboxModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using CellText = std::function<QString(int row, int column)>;
    // A remark on a row, shown as its tooltip on a tinted row; empty: none.
    using RowNote = std::function<QString(int row)>;
    static inline const QColor noteBackground{255, 226, 160};

    explicit ListboxModel(const QStringList &headings, int checkColumn = -1,
                          QObject *parent = nullptr);

    // Replaces all rows; every mark starts cleared.
    void setRows(int rowCount, CellText cellText);
    int checkColumn() const { return mcheckColumn; }
    // Asked lazily, for the rows on screen; notesChanged() asks again.
    void setRowNote(RowNote rowNote);
    void notesChanged();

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

    // The position a row dragged from `draggedRow` (-1: from elsewhere) takes
    // when it is dropped before row `insertBefore` (rowCount(): at the end).
    int dropPosition(int draggedRow, int insertBefore) const;

signals:
    // The host toggled the mark of a row.
    void cellToggled(int row, int column);

private:
    QStringList mheadings;
    int mcheckColumn;
    int mrowCount = 0;
    CellText mcellText;
    RowNote mrowNote;
    QList<bool> mchecks;
    std::function<bool(int row)> mrowDone;
    QString mdoneTooltip;
};
