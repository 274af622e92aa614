#pragma once

#include "common/ui/TWListbox.h"

// The host clicks the check box of a row, through the model as the view does
// (so it counts as a click, unlike the program's own marks).
inline void clickMark(ListboxModel &model, int row)
{
    const QModelIndex cell = model.index(row, model.checkColumn());
    const bool checked = model.data(cell, Qt::CheckStateRole).toInt() == Qt::Checked;
    model.setData(cell, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
