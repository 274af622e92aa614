// The keys of a round: each one runs the handler of its control, so every
// rule of the panel holds for it as for the mouse.
#include "playControl.h"

#include "console/TWListbox.h"
#include "questions/App.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

using namespace Qt::Literals::StringLiterals;

void playControl::createShortcuts()
{
    keysCheckbox = new QCheckBox(u"Tastenkürzel"_s, this);
    keysCheckbox->setObjectName(u"keysCheckbox"_s);
    keysCheckbox->setChecked(true);
    keysCheckbox->setToolTip(u"Tasten für jeden Schritt der Runde (Liste unten im Fenster)"_s);
    manchors.add(keysCheckbox, {518, 20, 129, 20}, Anchors::L | Anchors::T);
    setTabOrder(volumeSlider, keysCheckbox);
    setTabOrder(keysCheckbox, countPointsCheckbox);
    connect(keysCheckbox, &QCheckBox::toggled, this, &playControl::keysCheckbox_Action);

    const QList<std::pair<QPushButton *, QString>> tips = {
        {introButton, u"Intro abspielen oder stoppen"_s},
        {questionCancelButton, u"Die Frage vom Beamer nehmen"_s},
        {leftPointsAdd, u"Die offenen Punkte dem linken Team geben"_s},
        {rightPointsAdd, u"Die offenen Punkte dem rechten Team geben"_s},
        {leftWrongButton, u"Eine falsche Antwort des linken Teams"_s},
        {rightWrongButton, u"Eine falsche Antwort des rechten Teams"_s}};
    const QList<std::pair<QPushButton *, Keys::Step>> buttonSteps = {
        {introButton, Keys::Step::Intro},         {questionCancelButton, Keys::Step::Withdraw},
        {leftPointsAdd, Keys::Step::AwardLeft},   {rightPointsAdd, Keys::Step::AwardRight},
        {leftWrongButton, Keys::Step::WrongLeft}, {rightWrongButton, Keys::Step::WrongRight}};
    for (qsizetype i = 0; i < tips.size(); ++i) {
        tips.at(i).first->setToolTip(tips.at(i).second + u" ("_s +
                                     Keys::keyName(buttonSteps.at(i).second) + u')');
    }

    addShortcuts(this, true);

    questionsListbox->rows()->setRowDone(
        [this](int row) {
            const auto &questions = App::instance()->questions;
            return row < questions.size() && mplayed.isPlayed(questions.at(row).get());
        },
        u"gespielt"_s);
}

void playControl::addShortcuts(QWidget *window, bool withEscape)
{
    // Active while `window` is the active window and the panel shows. A text
    // field with the focus keeps the letters and digits (it takes them
    // before any shortcut).
    for (const Keys::Binding &binding : Keys::bindings()) {
        if (binding.step == Keys::Step::Stop && !withEscape)
            continue;
        auto *shortcut = new QShortcut(binding.key, window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false); // a key held down is one step
        shortcut->setEnabled(keysCheckbox->isChecked() || !Keys::canBeSwitchedOff(binding.step));
        connect(shortcut, &QShortcut::activated, this, [this, binding] { runKeyStep(binding); });
        mshortcuts.append({shortcut, binding.step});
    }
}

void playControl::addBoardWindowKeys(QWidget *boardWindow)
{
    // The host may have clicked the board to put it on the projector; the
    // round goes on from there. Escape stays the board's own (it leaves
    // full screen).
    if (!boardWindow)
        return;
    for (const auto &[shortcut, step] : std::as_const(mshortcuts)) {
        if (shortcut && shortcut->parent() == boardWindow)
            return; // once per window: two alike would block each other
    }
    addShortcuts(boardWindow, false);
}

void playControl::keysCheckbox_Action()
{
    // Off gives the lists their own keyboard search back.
    mshortcuts.removeIf([](const auto &entry) { return entry.first.isNull(); });
    for (const auto &[shortcut, step] : std::as_const(mshortcuts)) {
        if (Keys::canBeSwitchedOff(step))
            shortcut->setEnabled(keysCheckbox->isChecked());
    }
}

void playControl::runKeyStep(const Keys::Binding &binding)
{
    // Escape reaches here from a text field too; the host is typing there.
    // From the board window the keys act only while the panel shows.
    if (!isVisible() || qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        return;
    switch (binding.step) {
    case Keys::Step::Answer:
        if (answersListbox->isEnabled())
            toggleMarkByKey(answersListbox, binding.row, &playControl::answerSelectionChanged);
        break;
    case Keys::Step::NextQuestion:
        nextQuestionByKey();
        break;
    case Keys::Step::Withdraw:
        questionCancelButton->click();
        break;
    case Keys::Step::WrongLeft:
        leftWrongButton->click();
        break;
    case Keys::Step::WrongRight:
        rightWrongButton->click();
        break;
    case Keys::Step::AwardLeft:
        leftPointsAdd->click();
        break;
    case Keys::Step::AwardRight:
        rightPointsAdd->click();
        break;
    case Keys::Step::Intro:
        introButton->click(); // nothing while the button is disabled
        break;
    case Keys::Step::Stop:
        stopIntroAndCues();
        break;
    }
}

void playControl::toggleMarkByKey(TWListbox *list, int row, void (playControl::*changed)(int, int))
{
    // As Space on that row: its mark toggles and the list's handler runs.
    if (row < 0 || row >= list->rowCount())
        return;
    list->setSelectedRow(row);
    toggleMarkOfSelectedRow(list, changed);
}

void playControl::nextQuestionByKey()
{
    if (introTimer.isActive())
        return; // the intro holds the lists
    // A question just picked is withdrawn first ("Z"); with points open the
    // pick goes to its handler all the same, which refuses it with its
    // message.
    if (!questionsListbox->isEnabled() && mopenPoints <= 0)
        return;
    toggleMarkByKey(questionsListbox, mplayed.nextUnplayed(App::instance()->questions),
                    &playControl::questionSelectionChanged);
}

void playControl::markPlayed(const QuestionPtr &question)
{
    mplayed.markPlayed(question);
    questionsListbox->rows()->restyleRow(int(App::instance()->questions.indexOf(question)));
}

void playControl::stopIntroAndCues()
{
    if (introTimer.isActive())
        introButton_Action();
    stopAllCues();
}
