#pragma once

#include "FakeSound.h"
#include "Marks.h"
#include "board/BeamerControlHolder.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TWListbox.h"
#include "play/ui/playControl.h"
#include "questions/App.h"

#include <QTemporaryDir>

#include <memory>

// An App with a question set in a temporary folder, the board state, and one
// play panel with fake sounds, as the main window would hold it.
struct PlayFixture
{
    // A question to start with: caption, multiplier and amounts.
    struct Planned
    {
        QString caption;
        qint64 multiplier;
        QList<qint64> amounts;
    };

    // The panel plays through `library` when given, else through fake sounds.
    explicit PlayFixture(const QList<Planned> &questions = defaultSet(),
                         SoundLibrary *library = nullptr)
    {
        app = std::make_unique<App>(folder.path(), &MessageBox::showOver);
        for (const Planned &s : questions) {
            auto q = std::make_shared<Question>();
            q->setCaption(s.caption);
            q->setPointModifier(s.multiplier);
            for (qint64 a : s.amounts)
                q->answer(s.caption + QStringLiteral(" Antwort ") + QString::number(a), a);
            app->questions.append(q);
        }
        app->createBeamerControlHolder();
        round = std::make_unique<Round>(*app, holder());
        panel = std::make_unique<playControl>(*round, library ? *library : sounds);
        panel->refillQuestions();
    }

    static QList<Planned> defaultSet()
    {
        return {{QStringLiteral("Erste"), 3, {30, 25, 10}},
                {QStringLiteral("Zweite"), 1, {40, 30, 20, 10}},
                {QStringLiteral("Dritte"), 2, {50}}};
    }

    BeamerControlHolder &holder() const { return *app->beamerControlHolder(); }
    ListboxModel &questionMarks() const { return *panel->questionsListbox->rows(); }
    ListboxModel &answerMarks() const { return *panel->answersListbox->rows(); }

    void clickQuestion(int row) const { clickMark(questionMarks(), row); }
    void clickAnswer(int row) const { clickMark(answerMarks(), row); }

    QTemporaryDir folder;
    std::unique_ptr<App> app;
    FakeSoundLibrary sounds;
    std::unique_ptr<Round> round;
    std::unique_ptr<playControl> panel;
};
