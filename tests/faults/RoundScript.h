#pragma once

#include "Marks.h"
#include "play/ui/playControl.h"

// A show played by numbers on the default set: action i is always the same
// host action, and every action changes the round. Six actions per
// question: pick it, uncover an answer, a wrong answer, uncover another,
// give the points, withdraw it.
namespace RoundScript {

inline void step(playControl &panel, long long i)
{
    const long long cycle = i / 6;
    const bool left = cycle % 2 == 0;
    switch (i % 6) {
    case 0:
        clickMark(*panel.questionsListbox->rows(), int(cycle % 5));
        break;
    case 1:
        clickMark(*panel.answersListbox->rows(), 0);
        break;
    case 2:
        left ? panel.leftWrongButton_Action() : panel.rightWrongButton_Action();
        break;
    case 3:
        clickMark(*panel.answersListbox->rows(), 1);
        break;
    case 4:
        left ? panel.leftPointsAdd_Action() : panel.rightPointsAdd_Action();
        break;
    default:
        panel.questionCancelButton_Action();
        break;
    }
}

} // namespace RoundScript
