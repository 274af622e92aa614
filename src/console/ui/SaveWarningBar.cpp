#include "SaveWarningBar.h"

#include "questions/SaveStatus.h"

#include <QAction>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Takes the width the bar gives it rather than its text's, so a long path
// never widens the console, and wraps its text into as many lines as that
// width needs, so the reason and the file are read in full.
class WarningLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return {1, heightForWidth(std::max(width(), 1))}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            updateGeometry(); // another width, another height
    }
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
    mlabel->setWordWrap(true);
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
