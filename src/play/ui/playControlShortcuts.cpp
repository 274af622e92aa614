// The keys of a round: each one runs the handler of its control, so every
// rule of the panel holds for it as for the mouse.
#include "playControl.h"

#include "common/ui/MessageBox.h"
#include "common/ui/TWListbox.h"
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
            const auto &questions = App::instance()->questions;
            return row < questions.size() && mplayed.isPlayed(questions.at(row).get());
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
    if (QPushButton *button = buttonFor(step)) {
        button->click(); // nothing while the button is disabled
        return;
    }
    if (step == Keys::Step::Answer && answersListbox->isEnabled())
        toggleMarkByKey(answersListbox, row, &playControl::answerSelectionChanged);
    else if (step == Keys::Step::NextQuestion)
        nextQuestionByKey();
    else if (step == Keys::Step::Stop)
        stopIntroAndCues();
}

QString playControl::runStep(Keys::Step step, int row)
{
    return catchingRefusal([&] { doStep(step, row); });
}

QString playControl::pickQuestion(int row)
{
    return catchingRefusal([&] {
        if (row >= 0 && row < questionsListbox->rowCount() &&
            !questionsListbox->rows()->cellCheck(row))
            pickByKey(row);
    });
}

QString playControl::catchingRefusal(const std::function<void()> &step)
{
    QString refusal;
    QString *outer = std::exchange(mcaughtRefusal, &refusal);
    step();
    mcaughtRefusal = outer;
    return refusal;
}

void playControl::refuse(const QString &text)
{
    if (mcaughtRefusal)
        *mcaughtRefusal = text;
    else
        MessageBox::show(this, text);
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

void playControl::nextQuestionByKey()
{
    pickByKey(mplayed.nextUnplayed(App::instance()->questions));
}

void playControl::pickByKey(int row)
{
    if (introTimer.isActive())
        return; // the intro holds the lists
    // A question just picked is withdrawn first ("Z"); with points open the
    // pick goes to its handler all the same, which refuses it with its
    // message.
    if (!questionsListbox->isEnabled() && mopenPoints <= 0)
        return;
    toggleMarkByKey(questionsListbox, row, &playControl::questionSelectionChanged);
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
