#pragma once

#include "BoardRenderer.h"
#include "questions/Question.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// Which answer texts the board shortens with "…" at a board size, for the
// editor's lists, the answer dialog and the pre-show check. Uses the
// renderer's own fitting and remembers each text's result until the size
// changes.
class CutTexts
{
public:
    struct Cut
    {
        QuestionPtr question;
        AnswerPtr answer;
        QString shown; // the text as the board shows it
    };

    explicit CutTexts(QSize board = BoardRenderer::standardBoard) { setBoardSize(board); }

    void setBoardSize(QSize board);
    QSize boardSize() const { return msize; }

    // The text as the board shows it once uncovered.
    QString shown(const QString &answerText);
    bool cuts(const QString &answerText) { return shown(answerText) != answerText; }
    // True when the board cuts at least one of the question's answers.
    bool cutsAnyOf(const Question &question);
    // Every answer the board cuts, in the order of the set.
    QList<Cut> cutsIn(const QList<QuestionPtr> &questions);

    // The tooltip of a cut text, in the host's words.
    static QString note(const QString &shown);

private:
    QSize msize;
    std::optional<BoardRenderer::AnswerFitter> mfitter;
    QHash<QString, QString> mshown;
};
