#pragma once

#include "RecordingPaintDevice.h"
#include "board/BeamerControlHolder.h"
#include "board/BoardRenderer.h"
#include "questions/Question.h"

#include <QPainter>
#include <QStringList>

// "caption:amount" of every answer, in list order.
inline QString answersText(const Question &q)
{
    QStringList parts;
    for (const AnswerPtr &a : q.answers())
        parts << a->caption + u':' + QString::number(a->amount);
    return parts.join(u',');
}

// Answer texts as the board draws them, for tests of shortened texts.
namespace AnswerTexts {

// The answer board with one question whose answers are all uncovered.
inline void showAnswers(BeamerControlHolder &holder, const QStringList &captions)
{
    auto question = std::make_shared<Question>();
    for (const QString &caption : captions)
        question->answer(caption, 10);
    for (const AnswerPtr &answer : question->answers())
        answer->visible = true;
    holder.question = question;
    holder.setState(BeamerControlHolder::AnswerBoard);
}

// The recorded texts that are (possibly shortened) answers, in row order:
// those that begin as one of `captions` does.
inline QStringList in(const RecordingPaintDevice &device, const QStringList &captions)
{
    QStringList drawn;
    for (const RecordingPaintDevice::Text &text : std::as_const(device.texts)) {
        for (const QString &caption : captions) {
            if (text.text.startsWith(caption.left(4)))
                drawn << text.text;
        }
    }
    return drawn;
}

// What the renderer draws for the answers on a board of `board`.
inline QStringList paintedAt(QSize board, const QStringList &captions)
{
    BeamerControlHolder holder;
    showAnswers(holder, captions);
    RecordingPaintDevice device(board);
    QPainter painter(&device);
    BoardRenderer().paint(painter, holder, board.width(), board.height());
    painter.end();
    return in(device, captions);
}

} // namespace AnswerTexts
