#pragma once

#include <QToolBar>

class QLabel;
class SaveStatus;

// Above the tabs while changes are not being stored: why, and where. It sits
// between the menu and the tabs, which make room for it while it shows; it
// cannot be moved or switched off.
class SaveWarningBar : public QToolBar
{
    Q_OBJECT

public:
    // Follows `status` from now on: shown while it has a warning.
    SaveWarningBar(const SaveStatus &status, QWidget *parent = nullptr);

    // Shows or hides the bar from the status's warning.
    void showStatus();
    QString text() const;

private:
    const SaveStatus &mstatus;
    QLabel *mlabel;
};
