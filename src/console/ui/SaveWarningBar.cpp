#include "SaveWarningBar.h"

#include "questions/SaveStatus.h"

#include <QAction>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {
// Takes the width the bar gives it rather than its text's, so a long path
// never widens the console (the whole text is its tool tip).
class WarningLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return {1, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};
} // namespace

SaveWarningBar::SaveWarningBar(const SaveStatus &status, QWidget *parent)
    : QToolBar(parent), mstatus(status)
{
    setObjectName(u"saveWarningBar"_s);
    setMovable(false);
    setFloatable(false);
    toggleViewAction()->setVisible(false);
    setStyleSheet(u"QToolBar { background: #fff3b0; border: none; }"_s);
    mlabel = new WarningLabel(this);
    mlabel->setObjectName(u"saveWarningLabel"_s);
    mlabel->setStyleSheet(u"QLabel { color: #5c3b00; padding: 6px 12px; }"_s);
    mlabel->setTextFormat(Qt::PlainText);
    mlabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mlabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont warningFont = mlabel->font();
    warningFont.setBold(true);
    mlabel->setFont(warningFont);
    addWidget(mlabel);
    hide();
    connect(&status, &SaveStatus::changed, this, &SaveWarningBar::showStatus);
}

void SaveWarningBar::showStatus()
{
    const QString warning = mstatus.warningText();
    mlabel->setText(warning);
    mlabel->setToolTip(warning);
    setVisible(!warning.isEmpty());
}

QString SaveWarningBar::text() const
{
    return mlabel->text();
}
