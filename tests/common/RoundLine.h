#pragma once

#include "board/BeamerControlHolder.h"
#include "common/ui/TWListbox.h"
#include "play/ui/playControl.h"

#include <QString>

// Everything a step of the round may change, in one line: the question, the
// points, the wrong answers, the board's mode, the uncovered answers and the
// intro.
inline QString roundLine(const playControl &p, const BeamerControlHolder &holder)
{
    QString shown;
    const ListboxModel &answers = *p.answersListbox->rows();
    for (int r = 0; r < answers.rowCount(); ++r)
        shown += answers.cellCheck(r) ? u'1' : u'0';
    const QString intro = !p.introTimer.isActive()              ? QStringLiteral("off")
                          : p.introTimer.stepCounter >= 1000000 ? QStringLiteral("stopping")
                                                                : QStringLiteral("on");
    return QStringLiteral("q=%1 open=%2 left=%3/%4 right=%5/%6 board=%7 shown=%8 intro=%9")
        .arg(p.questionIndex())
        .arg(p.openPoints())
        .arg(p.leftPoints())
        .arg(p.leftWrong())
        .arg(p.rightPoints())
        .arg(p.rightWrong())
        .arg(holder.state())
        .arg(shown.isEmpty() ? QStringLiteral("-") : shown, intro);
}
