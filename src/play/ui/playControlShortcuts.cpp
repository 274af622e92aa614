// The keys of a round: each one runs the handler of its control, so every
// rule of the panel holds for it as for the mouse.
#include "playControl.h"

#include "common/ui/MessageBox.h"
#include "common/ui/TWListbox.h"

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

    // Every button's tooltip names its key.
    const QList<std::pair<Keys::Step, QString>> tips = {
        {Keys::Step::Intro, u"Intro abspielen oder stoppen"_s},
        {Keys::Step::Withdraw, u"Die Frage vom Beamer nehmen"_s},
        {Keys::Step::AwardLeft, u"Die offenen Punkte dem linken Team geben"_s},
        {Keys::Step::AwardRight, u"Die offenen Punkte dem rechten Team geben"_s},
        {Keys::Step::WrongLeft, u"Eine falsche Antwort des linken Teams"_s},
        {Keys::Step::WrongRight, u"Eine falsche Antwort des rechten Teams"_s}};
    for (const auto &[step, tip] : tips)
        buttonFor(step)->setToolTip(tip + u" ("_s + Keys::keyName(step) + u')');

    addShortcuts(this);

    questionsListbox->rows()->setRowDone(
        [this](int row) {
            const auto &questions = mround.questions();
            return row < questions.size() && mround.isPlayed(questions.at(row).get());
        },
        u"gespielt"_s);
}

void playControl::addShortcuts(QWidget *window)
{
    // Active while `window` is the active window and the panel shows. A text
    // field with the focus keeps the letters and digits (it takes them
    // before any shortcut).
    for (const Keys::Binding &binding : Keys::bindings()) {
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
    // round goes on from there with the same keys, Escape included.
    if (!boardWindow)
        return;
    for (const auto &[shortcut, step] : std::as_const(mshortcuts)) {
        if (shortcut && shortcut->parent() == boardWindow)
            return; // once per window: two alike would block each other
    }
    addShortcuts(boardWindow);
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
    doStep(binding.step, binding.row);
}

void playControl::doStep(Keys::Step step, int row)
{
    // The round says whether the step runs; the console says only the
    // refusal about open points, the others show as disabled controls.
    if (const QString why = mround.whyNot(step, row); !why.isEmpty()) {
        if (why == Round::pointsOpen())
            refuse(why);
        return;
    }
    // Otherwise the key does what its control does, selection included.
    if (QPushButton *button = buttonFor(step))
        button->click();
    else if (step == Keys::Step::Answer)
        toggleMarkByKey(answersListbox, row, &playControl::answerSelectionChanged);
    else if (step == Keys::Step::NextQuestion)
        toggleMarkByKey(questionsListbox, mround.nextUnplayed(),
                        &playControl::questionSelectionChanged);
    else if (step == Keys::Step::Stop)
        stopIntroAndCues();
}

void playControl::refuse(const QString &text)
{
    // The console names its own controls.
    MessageBox::show(this, text == Round::pointsOpen()
                               ? text + u" Bitte verteilen oder Punkte resetten."_s
                               : text);
}

QPushButton *playControl::buttonFor(Keys::Step step) const
{
    switch (step) {
    case Keys::Step::Withdraw:
        return questionCancelButton;
    case Keys::Step::WrongLeft:
        return leftWrongButton;
    case Keys::Step::WrongRight:
        return rightWrongButton;
    case Keys::Step::AwardLeft:
        return leftPointsAdd;
    case Keys::Step::AwardRight:
        return rightPointsAdd;
    case Keys::Step::Intro:
        return introButton;
    default:
        return nullptr;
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

void playControl::stopIntroAndCues()
{
    mround.stop();
}
