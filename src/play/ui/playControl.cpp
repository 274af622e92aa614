// The play panel: its controls, their layout, and the two lists.
#include "playControl.h"

#include "board/BeamerControlHolder.h"
#include "board/ui/beamerControl.h"
#include "common/ui/TWListbox.h"
#include "files/NumberText.h"
#include "questions/RowTexts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

using enum Anchors::Edge;

// The order matters: the fields and lists must exist before createShortcuts sets the tab order
// around them and before connectHandlers looks fields up by value, and updateUi needs
// keysCheckbox, which createShortcuts makes.
playControl::playControl(Round &round, SoundLibrary &sounds, QWidget *parent)
    : QWidget(parent), mround(round), msounds(sounds)
{
    resize(designWidth, designHeight);
    createControls();
    createShortcuts();
    connectHandlers();
    connectRound();
    updateUi(); // Event_Open
}

playControl::~playControl() = default;

void playControl::createControls()
{
    // Each helper makes the widget a child of this and hands manchors its design rectangle and the
    // edges it is anchored to; every text field is anchored left and bottom.
    const auto button = [this](const QString &text, const QRect &r, int edges) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        manchors.add(b, r, edges);
        return b;
    };
    const auto label = [this](const QString &text, const QRect &r, int edges) {
        auto *l = new QLabel(text, this);
        manchors.add(l, r, edges);
        return l;
    };
    const auto field = [this](const QString &text, const QRect &r) {
        auto *f = new QLineEdit(text, this);
        manchors.add(f, r, L | B);
        return f;
    };

    introButton = button(u"Intro abspielen"_s, {20, 20, 125, 20}, L | T);
    Label1 = label(u"Lautstärke:"_s, {157, 20, 71, 20}, L | T);
    // Only while the intro's music, pressed early, is still being read.
    introWaitLabel = label(u"Intro-Musik wird noch geladen – sie beginnt, sobald sie bereit ist."_s,
                           {655, 20, 345, 20}, L | T);
    introWaitLabel->setObjectName(u"introWaitLabel"_s);
    introWaitLabel->setWordWrap(false);
    introWaitLabel->hide();
    volumeSlider = new QSlider(Qt::Horizontal, this);
    // Runs from 0 to 100 in steps of 1, with a page step of 20; tracking makes valueChanged fire
    // while the thumb is dragged, not only on release.
    volumeSlider->setRange(0, 100);
    volumeSlider->setValue(100);
    volumeSlider->setSingleStep(1);
    volumeSlider->setPageStep(20);
    volumeSlider->setTracking(true);
    manchors.add(volumeSlider, {231, 23, 275, 23}, L | T);
    Label2 = label(u"Frage auf dem Beamer:"_s, {20, 58, 300, 20}, L | T);
    questionCancelButton = button(u"Frage zurückziehen"_s, {354, 58, 152, 20}, L | T);
    answerLabel = label(u"Antworten:"_s, {518, 58, 100, 20}, L | T);
    countPointsCheckbox = new QCheckBox(u"Punkte zählen"_s, this);
    countPointsCheckbox->setChecked(true);
    manchors.add(countPointsCheckbox, {630, 58, 129, 20}, L | T);

    // Both lists anchor to top and bottom, so they grow with the panel's height, and updateUi sets
    // their widths. The three column fractions add up to 1.
    const auto roundList = [this](const QStringList &headings, const QRect &r) {
        auto *list = new TWListbox(headings, markColumn, this);
        list->verticalHeader()->setDefaultSectionSize(30);
        list->setColumnFractions({0.70, 0.15, 0.15});
        manchors.add(list, r, L | T | B);
        return list;
    };
    questionsListbox = roundList({u"Frage"_s, u"Multiplikator"_s, u"Aktiv"_s}, {20, 90, 486, 221});
    answersListbox = roundList({u"Antwort"_s, u"Anzahl"_s, u"Sichtbar"_s}, {518, 90, 516, 221});

    Label5 = label(u"Offene Punkte:"_s, {20, 323, 100, 20}, L | B);
    openPointsInput = field(u"0"_s, {126, 322, 166, 22});
    Label9 = label(u"Punkte zuweisen an:"_s, {20, 350, 255, 20}, L | B);
    leftPointsAdd = button(u"Links"_s, {20, 382, 120, 20}, L | B);
    Rectangle1 = new QFrame(this);
    Rectangle1->setFrameShape(QFrame::Box);
    Rectangle1->setLineWidth(1);
    Rectangle1->setStyleSheet(u"QFrame { border: 1px solid black; }"_s);
    // A box 1 pixel wide and 150 high at x 154 draws the line between the left team's controls (x
    // 20 to 140) and the right team's (from x 172).
    manchors.add(Rectangle1, {154, 382, 1, 150}, L | B);
    rightPointsAdd = button(u"Rechts"_s, {172, 381, 120, 20}, L | B);
    Label7 = label(u"Punkte:"_s, {20, 414, 123, 20}, L | B);
    leftPointsTextField = field({}, {20, 445, 120, 22});
    rightPointsTextField = field({}, {172, 445, 120, 22});
    Label10 = label(u"Falsche Antwort:"_s, {20, 480, 262, 20}, L | B);
    leftWrongButton = button(u"+1"_s, {20, 513, 60, 20}, L | B);
    leftWrongTextField = field(u"0"_s, {96, 512, 44, 22});
    rightWrongButton = button(u"+1"_s, {172, 513, 60, 20}, L | B);
    rightWrongTextField = field(u"0"_s, {244, 512, 48, 22});
    beamerControl1 = new beamerControl(round().board(), round().questions(), this);
    beamerControl1->beamerCanvas->setPreview(true);
    manchors.add(beamerControl1, {304, 322, 730, 212}, L | R | B);

    // Names for finding the controls in tests and tools.
    const QList<std::pair<QWidget *, const char *>> names = {
        {introButton, "introButton"},
        {Label1, "Label1"},
        {volumeSlider, "volumeSlider"},
        {Label2, "Label2"},
        {questionCancelButton, "questionCancelButton"},
        {answerLabel, "answerLabel"},
        {countPointsCheckbox, "countPointsCheckbox"},
        {questionsListbox, "questionsListbox"},
        {answersListbox, "answersListbox"},
        {Label5, "Label5"},
        {openPointsInput, "openPointsInput"},
        {Label9, "Label9"},
        {leftPointsAdd, "leftPointsAdd"},
        {Rectangle1, "Rectangle1"},
        {rightPointsAdd, "rightPointsAdd"},
        {Label7, "Label7"},
        {leftPointsTextField, "leftPointsTextField"},
        {rightPointsTextField, "rightPointsTextField"},
        {Label10, "Label10"},
        {leftWrongButton, "leftWrongButton"},
        {leftWrongTextField, "leftWrongTextField"},
        {rightWrongButton, "rightWrongButton"},
        {rightWrongTextField, "rightWrongTextField"},
        {beamerControl1, "beamerControl1"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1StringView(name));

    // Keyboard order of the controls that take the focus.
    const QList<QWidget *> tabOrder = {
        introButton,          volumeSlider,    countPointsCheckbox, questionsListbox,
        answersListbox,       leftPointsAdd,   rightPointsAdd,      leftPointsTextField,
        rightPointsTextField, leftWrongButton, leftWrongTextField,  rightWrongButton,
        rightWrongTextField,  openPointsInput, questionCancelButton};
    // Chains each widget to the one before it: 15 widgets, 14 calls. keysCheckbox is not here
    // because it does not exist yet; createShortcuts slots it in between volumeSlider and
    // countPointsCheckbox.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    // introTimer repeats every step. The other two are single shot and started by the round's
    // multiplierShown and crossShown signals; a start while one runs restarts its full interval.
    introTimer.setInterval(introStepMs);
    introTimer.setTimerType(Qt::PreciseTimer); // the intro ends 20 steps later, on the beat
    answerShowTimer.setInterval(answerShowMs);
    answerShowTimer.setSingleShot(true);
    xTimer.setInterval(crossMs);
    xTimer.setSingleShot(true);
}

void playControl::connectHandlers()
{
    connect(introButton, &QPushButton::clicked, this, &playControl::introButton_Action);
    // A lambda, because the handler takes the timer it reads as an argument.
    connect(&introTimer, &QTimer::timeout, this, [this] { introTimer_Action(introTimer); });
    connect(&introWaitTimer, &QTimer::timeout, this, &playControl::introWaitTimer_Action);
    connect(&answerShowTimer, &QTimer::timeout, this, &playControl::answerShowTimer_Action);
    connect(&xTimer, &QTimer::timeout, this, &playControl::xTimer_Action);
    connect(volumeSlider, &QSlider::valueChanged, this, &playControl::volumeSlider_ValueChanged);
    connect(questionCancelButton, &QPushButton::clicked, this,
            &playControl::questionCancelButton_Action);
    connect(leftPointsAdd, &QPushButton::clicked, this, &playControl::leftPointsAdd_Action);
    connect(rightPointsAdd, &QPushButton::clicked, this, &playControl::rightPointsAdd_Action);
    connect(leftWrongButton, &QPushButton::clicked, this, &playControl::leftWrongButton_Action);
    connect(rightWrongButton, &QPushButton::clicked, this, &playControl::rightWrongButton_Action);
    // textEdited fires only for the host's typing, not for setText, so showValue writing a field
    // never feeds back into these handlers.
    connect(openPointsInput, &QLineEdit::textEdited, this,
            &playControl::openPointsInput_TextChange);
    connect(leftPointsTextField, &QLineEdit::textEdited, this,
            &playControl::leftPointsTextField_TextChange);
    connect(rightPointsTextField, &QLineEdit::textEdited, this,
            &playControl::rightPointsTextField_TextChange);
    connect(leftWrongTextField, &QLineEdit::textEdited, this,
            &playControl::leftWrongTextField_TextChange);
    connect(rightWrongTextField, &QLineEdit::textEdited, this,
            &playControl::rightWrongTextField_TextChange);
    connect(questionsListbox, &TWListbox::cellAction, this,
            &playControl::questionsListbox_CellAction);
    connect(questionsListbox, &TWListbox::keyDown, this, &playControl::questionsListbox_KeyDown);
    connect(answersListbox, &TWListbox::cellAction, this, &playControl::answersListbox_CellAction);
    connect(answersListbox, &TWListbox::keyDown, this, &playControl::answersListbox_KeyDown);

    // This also fires when showRound copies the round's setting into the box, which hands the
    // round the value it already holds.
    connect(countPointsCheckbox, &QCheckBox::toggled, this,
            [this](bool on) { mround.setCountsPoints(on); });

    // A field left with an unfinished number shows its value again.
    for (Round::Value value : Round::values) {
        // editingFinished comes on Return or when the field loses the focus.
        connect(fieldOf(value), &QLineEdit::editingFinished, this, [this, value] {
            if (NumberText::isUnfinished(fieldOf(value)->text()))
                showValue(value);
        });
    }
}

void playControl::connectRound()
{
    connect(&mround, &Round::changed, this, &playControl::showRound);
    connect(&mround, &Round::valueSet, this, &playControl::showValue);
    connect(&mround, &Round::questionChanged, this, &playControl::showQuestion);
    // Restyles only that row, so its played look appears without refilling the list.
    connect(&mround, &Round::questionPlayed, this,
            [this](int row) { questionsListbox->rows()->restyleRow(row); });
    connect(&mround, &Round::cueDue, this, [this](Round::Cue cue) { playSound(cueSound(cue)); });
    connect(&mround, &Round::cuesStopped, this, &playControl::stopAllCues);
    // qOverload picks QTimer's start without an interval, which reuses the interval set in
    // createControls.
    connect(&mround, &Round::multiplierShown, &answerShowTimer, qOverload<>(&QTimer::start));
    connect(&mround, &Round::crossShown, &xTimer, qOverload<>(&QTimer::start));
    connect(&mround, &Round::introStarted, this, &playControl::startIntroPictures);
    connect(&mround, &Round::introCut, this, [this] {
        // The music stops at once, the pictures at the next tick.
        if (soundPlayer)
            soundPlayer->stop();
        introTimer.stepCounter = mround.introStep();
        introWaitTimer_Action();
    });
}

QLineEdit *playControl::fieldOf(Round::Value value) const
{
    switch (value) {
    case Round::Value::OpenPoints:
        return openPointsInput;
    case Round::Value::LeftPoints:
        return leftPointsTextField;
    case Round::Value::RightPoints:
        return rightPointsTextField;
    case Round::Value::LeftWrong:
        return leftWrongTextField;
    case Round::Value::RightWrong:
        return rightWrongTextField;
    }
    return nullptr;
}

void playControl::showValue(Round::Value value)
{
    // The field the host is typing an unfinished number into keeps it.
    QLineEdit *field = fieldOf(value);
    if (field == mtyping)
        return;
    // The text is the round's shown value in decimal, not what was last typed.
    const QString text = NumberText::decimal(mround.shown(value));
    // setText is skipped when the text already matches, since it would move the cursor to the end
    // and clear the field's undo history.
    if (field->text() != text)
        field->setText(text);
}

void playControl::showRound()
{
    const QList<AnswerPtr> &answers = mround.answerRows();
    ListboxModel &marks = *answersListbox->rows();
    // Bounded by both the list's rows and the round's answers, so neither is overrun when their
    // counts differ; only marks that differ are set.
    for (int row = 0; row < marks.rowCount() && row < answers.size(); ++row) {
        if (marks.cellCheck(row) != answers.at(row)->visible)
            marks.setCellCheck(row, answers.at(row)->visible);
    }
    countPointsCheckbox->setChecked(mround.countsPoints());
    questionsListbox->setEnabled(mround.questionsOpen());
    answersListbox->setEnabled(mround.answersOpen());
    introButton->setEnabled(mround.introAllowed());
    introButton->setText(mround.introRunning() ? u"Intro stoppen"_s : u"Intro abspielen"_s);
    // When the round no longer runs the intro but the timer still ticks, the timer stops and its
    // counter goes back to 0, so the next intro counts from 0.
    if (!mround.introRunning() && introTimer.isActive()) {
        introTimer.stop();
        introTimer.stepCounter = 0;
    }
}

void playControl::showQuestion()
{
    // One mark at most: the question's on the board.
    ListboxModel &marks = *questionsListbox->rows();
    // A negative index matches no row, so every mark is cleared.
    const qint64 active = mround.questionIndex();
    for (int r = 0; r < marks.rowCount(); ++r) {
        if (marks.cellCheck(r) != (r == active))
            marks.setCellCheck(r, r == active);
    }
    const QList<AnswerPtr> &answers = mround.answerRows();
    // An empty answer list empties the list widget instead of filling it with zero rows.
    if (answers.isEmpty()) {
        answersListbox->removeAllRows();
        return;
    }
    // The callback fetches answerRows again on each call instead of keeping the reference taken
    // above, so it reads the rows current when the list asks.
    answersListbox->setRows(int(answers.size()), [this](int row, int column) {
        return RowTexts::answer(mround.answerRows(), row, column);
    });
}

void playControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateUi(); // Event_Resizing, Event_Resized
}

void playControl::updateUi()
{
    // manchors lays everything out first; the calls below then override only x and width, keeping
    // each widget's y and height.
    manchors.apply(size());
    const double half = width() / 2.0;
    const auto at = [](QWidget *w, int left, int width) {
        w->setGeometry(left, w->y(), width, w->height());
    };
    // Example at width 1054: half is 527, so each list is 497 wide, the answers list and its label
    // start at 527 + 10 = 537, and questionCancelButton, 152 wide, starts at 527 - 10 - 152 = 365.
    // For keysCheckbox the slider's design rectangle ends at 231 + 275 = 506, giving a floor of
    // 518. At width 1054, 537 wins; at width 1000, half + 10 is 510 and 518 wins.
    at(questionsListbox, questionsListbox->x(), int(half - 30));
    at(answersListbox, int(half + 10), int(half - 30));
    at(answerLabel, int(half + 10), answerLabel->width());
    // "Tastenkürzel" heads the right half, clear of the volume slider.
    at(keysCheckbox, std::max(int(half + 10), volumeSlider->x() + volumeSlider->width() + 12),
       keysCheckbox->width());
    // Placed right after answerLabel, whose x already holds the value just set, so the box moves
    // with the right half.
    at(countPointsCheckbox, answerLabel->x() + answerLabel->width(), countPointsCheckbox->width());
    at(questionCancelButton, int(half - 10 - questionCancelButton->width()),
       questionCancelButton->width());
}

void playControl::refillQuestions()
{
    // The callback reads mround.questions() each time it is called, and the round is told of the
    // refill only once the list holds the new rows.
    questionsListbox->setRows(int(mround.questions().size()), [this](int row, int column) {
        return RowTexts::question(mround.questions(), row, column);
    });
    mround.questionsRefilled();
}

void playControl::questionsListbox_CellAction(int row, int column)
{
    questionSelectionChanged(row, column);
}

void playControl::answersListbox_CellAction(int row, int column)
{
    answerSelectionChanged(row, column);
}

void playControl::toggleMarkOfSelectedRow(TWListbox *list, void (playControl::*changed)(int, int))
{
    // A row of -1 means none is selected, and nothing toggles.
    const int row = list->selectedRow();
    if (row < 0)
        return;
    // The mark flips first and the handler is then called with markColumn, so it finds the new
    // state already in the list.
    list->rows()->setCellCheck(row, !list->rows()->cellCheck(row));
    (this->*changed)(row, markColumn);
}

void playControl::questionsListbox_KeyDown(QKeyEvent *event)
{
    // Compares the typed text, so only Space toggles; every other key is left to the list.
    if (event->text() == u" "_s)
        toggleMarkOfSelectedRow(questionsListbox, &playControl::questionSelectionChanged);
}

void playControl::answersListbox_KeyDown(QKeyEvent *event)
{
    if (event->text() == u" "_s)
        toggleMarkOfSelectedRow(answersListbox, &playControl::answerSelectionChanged);
}
