#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// How far a round has come: enough to put the console and the board back as
// they were after the program ended unexpectedly.
struct RoundState
{
    qint64 leftPoints = 0;
    qint64 rightPoints = 0;
    qint64 leftWrong = 0;
    qint64 rightWrong = 0;
    qint64 openPoints = 0;
    qint64 questionIndex = -1; // position in the question set, -1 for none
    // Positions of the uncovered answers in the question's answer list.
    QList<qint64> visibleAnswers;
    // The caption of the question on the board, so that a set changed in
    // between never brings back another question under the same position.
    QString questionCaption;
    qint64 boardMode = 0; // BeamerControlHolder::Mode
    QString logoLabel1Text;
    QString logoLabel2Text;
    // Positions in the question set of the questions that have been on the
    // board, ascending, but the one played last at the end. Files of earlier versions do
    // not have it: nothing played.
    QList<qint64> playedQuestions;

    // Nothing worth putting back: no points, no crosses, no question, none
    // played and a blank board.
    bool isEmpty() const;

    // The bytes of round.json: compact JSON, members in a fixed order.
    QByteArray bytes() const;
    // The state in `bytes`, or nothing when they are not a round file: not a
    // JSON object, a member missing or of the wrong type, a number that is
    // not a whole 64-bit number.
    static std::optional<RoundState> fromBytes(const QByteArray &bytes);
    // A round file is a few hundred bytes; anything much larger is not one.
    static constexpr qint64 maxBytes = 64 * 1024;

    bool operator==(const RoundState &) const = default;
};
