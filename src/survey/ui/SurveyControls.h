#pragma once

#include <QString>

class QPushButton;
class QTableView;
class QUndoGroup;
class QWidget;

// What the survey's windows share: their buttons, the table of a question's
// groups, and the host's undo.
namespace SurveyControls {

// A button that Enter in a text field does not press.
QPushButton *button(const QString &text, const char *name, QWidget *parent);

// The groups of one question: whole rows selected, several at once, a
// caption typed over after a double click or F2.
QTableView *groupsView(QWidget *parent);

// Ctrl+Z and its counterpart undo the host's decisions in `window`; a
// focused text field keeps its own undo.
void addUndoActions(QWidget *window, QUndoGroup *group);

} // namespace SurveyControls
