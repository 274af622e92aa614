/*
 * Builds the controls the survey window uses: buttons that never turn into the default button, the
 * groups table set up for row selection and editing in place, and undo and redo actions bound to a
 * QUndoGroup.
 */
#include "SurveyControls.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QUndoGroup>

using namespace Qt::Literals::StringLiterals;

namespace SurveyControls {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1StringView(name));
    // Without this, pressing Enter in a line edit such as ownQuestionField could also click a
    // button.
    b->setAutoDefault(false);
    return b;
}

QTableView *groupsView(QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(u"groupsView"_s);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double-click or the edit key opens a cell for editing, which reaches the model's setData().
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void addUndoActions(QWidget *window, QUndoGroup *group)
{
    // The actions belong to the window so their shortcuts work anywhere in it, and they follow the
    // group's active stack.
    QAction *undo = group->createUndoAction(window, u"Rückgängig"_s);
    undo->setShortcut(QKeySequence::Undo);
    window->addAction(undo);
    QAction *redo = group->createRedoAction(window, u"Wiederholen"_s);
    redo->setShortcut(QKeySequence::Redo);
    window->addAction(redo);
}

} // namespace SurveyControls
