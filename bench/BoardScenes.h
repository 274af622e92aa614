/*
 * Board scenes as name and set-up pairs: all() lists them in a fixed order, and each set-up fills
 * a BeamerControlHolder it is handed and switches its state last. The two answer scenes share
 * answers(), which differ only in the crosses value, so a caller gives each scene its own holder.
 */
#pragma once

#include "board/BeamerControlHolder.h"

#include <QString>

#include <utility>
#include <vector>

// Board states used by the board benchmarks and the screenshots: every mode,
// with short and long titles and a full answer board.
namespace BoardScenes {

inline void answers(BeamerControlHolder &h, bool largeCrosses)
{
    auto q = std::make_shared<Question>();
    q->answer(QStringLiteral("Torte"), 41);
    // A long second answer, with slashes and umlauts, next to short ones.
    q->answer(QStringLiteral("Blumen / Sträuße für die Brautmutter und alle Tanten der Familie"),
              26);
    q->answer(QStringLiteral("Geschenke"), 19);
    q->answer(QStringLiteral("Süßigkeiten"), 9);
    q->answer(QStringLiteral("Reden"), 5);
    // Answers 0, 1 and 3 are uncovered and 2 and 4 stay covered, so one board shows both kinds of
    // row.
    for (int i : {0, 1, 3})
        q->answers(i)->visible = true;
    h.question = q;
    h.leftPoints = 120;
    h.rightPoints = 95;
    h.openPoints = 76;
    h.leftWrong = 2;
    h.rightWrong = 2;
    h.setXMiddleWrongCount(largeCrosses ? 3 : -1);
    h.setState(BeamerControlHolder::AnswerBoard);
}

// Name and set-up of each scene, in a fixed order.
inline std::vector<std::pair<const char *, void (*)(BeamerControlHolder &)>> all()
{
    // No lambda captures anything, so each converts to the plain function pointer the pair holds.
    return {
        {"blank", [](BeamerControlHolder &h) { h.setState(0); }},
        {"title_short",
         [](BeamerControlHolder &h) {
             h.logoLabel1Text = QStringLiteral("TRAU");
             h.logoLabel2Text = QStringLiteral("WETTE");
             h.setState(1);
         }},
        {"title_long",
         [](BeamerControlHolder &h) {
             h.logoLabel1Text = QStringLiteral("Herzlich willkommen zur großen Hochzeit!");
             h.logoLabel2Text = QStringLiteral("Anna & Benedikt — das große Familienquiz");
             h.setState(1);
         }},
        {"multiplier",
         [](BeamerControlHolder &h) {
             h.multiplyerText = QStringLiteral("2-Fache Punkte!");
             h.setState(2);
         }},
        {"answers", [](BeamerControlHolder &h) { answers(h, false); }},
        {"answers_crosses", [](BeamerControlHolder &h) { answers(h, true); }},
    };
}

} // namespace BoardScenes
