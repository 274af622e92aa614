#include "CutTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Texts of a set stay far below this; a set of machine-made captions must
// not grow the memory without end.
constexpr qsizetype maxRemembered = 20000;
} // namespace

void CutTexts::setBoardSize(QSize board)
{
    if (board.isEmpty())
        board = BoardRenderer::standardBoard;
    if (board == msize)
        return;
    msize = board;
    mfitter.reset(); // measured again at the new size when next asked
    mshown.clear();
}

QString CutTexts::shown(const QString &answerText)
{
    if (const auto found = mshown.constFind(answerText); found != mshown.cend())
        return *found;
    // Made on first use: it loads the board's font, which a start that
    // shows no shortened text yet does not need.
    if (!mfitter)
        mfitter.emplace(msize);
    const QString fitted = mfitter->fit(answerText);
    if (mshown.size() >= maxRemembered)
        mshown.clear();
    mshown.insert(answerText, fitted);
    return fitted;
}

bool CutTexts::cutsAnyOf(const Question &question)
{
    const auto &answers = question.answers();
    return std::any_of(answers.cbegin(), answers.cend(),
                       [this](const AnswerPtr &answer) { return cuts(answer->caption); });
}

QList<CutTexts::Cut> CutTexts::cutsIn(const QList<QuestionPtr> &questions)
{
    QList<Cut> result;
    for (const QuestionPtr &question : questions) {
        for (const AnswerPtr &answer : question->answers()) {
            const QString text = shown(answer->caption);
            if (text != answer->caption)
                result.append({question, answer, text});
        }
    }
    return result;
}

QString CutTexts::note(const QString &shown)
{
    return u"Auf dem Beamer gekürzt: „%1“"_s.arg(shown);
}
