/*
 * Runs the survey window. Answers pasted into the left box, or read from a CSV file, become
 * entries. Each entry holds its question text, its multiplier and a SurveyModel of counted groups,
 * and that model's undo stack joins the window's QUndoGroup. showQuestion() makes one entry
 * current and binds its model to the table and its stack to the group; storeFields() copies the
 * edited text and multiplier back into that entry, and updateControls() works out every button
 * state, total and hint again from it. CSV files are read and grouped by runInBackground, then
 * takeFileRead() drops questions already loaded before addQuestions() appends the rest.
 */
#include "SurveyWindow.h"

#include "SurveyControls.h"

#include "common/ui/InBackground.h"
#include "common/ui/MessageBox.h"
#include "common/ui/PlainTextField.h"
#include "common/ui/ScreenRoom.h"
#include "files/ChosenFile.h"
#include "questions/App.h"
#include "questions/IncomingText.h"
#include "questions/QuestionRules.h"
#include "survey/SurveyModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QUndoGroup>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// What reading a survey file found, worked out away from the window.
struct SurveyWindow::FileRead
{
    // Only Read lets the worker go on, so for any other status the other three members stay empty.
    ChosenFile::Status status = ChosenFile::Status::Missing;
    // Filled by questionsFromCsv(); takeFileRead() refuses the file when its isText is false.
    SurveyForm::Reading reading;
    QList<SurveyQuestion> questions;
    // Index i holds the groups of questions[i]; takeFileRead() relies on this when it keeps only
    // some questions.
    QList<QList<SurveyGroup>> groups; // one list per question
};

namespace {
using SurveyControls::button;
// Shared so the label put back after reading is the same as the one set when the button is built.
const QString loadCsvText = u"CSV laden…"_s;
} // namespace

// Builds the window with no entry (mcurrent is -1); the final updateControls() therefore leaves
// every model-bound button disabled.
SurveyWindow::SurveyWindow(App &set, QWidget *parent) : QWidget(parent, Qt::Window), mset(set)
{
    setObjectName(u"SurveyWindow"_s);
    setWindowTitle(u"Umfrage auswerten"_s);
    // An accepted close deletes the window, and with it the models and undo group it is parent of.
    setAttribute(Qt::WA_DeleteOnClose);
    mundoGroup = new QUndoGroup(this);

    // The question: its text, its multiplier, and the steps through a form.
    questionTextField = new QLineEdit(this);
    questionTextField->setObjectName(u"questionTextField"_s);
    questionTextField->setPlaceholderText(u"100 Leute haben wir gefragt, nennen Sie etwas …"_s);
    pointModifierBox = new QSpinBox(this);
    pointModifierBox->setObjectName(u"pointModifierBox"_s);
    pointModifierBox->setRange(int(QuestionRules::minPointModifier),
                               int(QuestionRules::maxPointModifier));
    previousButton = button(u"◀ Vorherige"_s, "previousButton", this);
    stepLabel = new QLabel(this);
    stepLabel->setObjectName(u"stepLabel"_s);
    stepLabel->setAlignment(Qt::AlignCenter);
    stepLabel->setMinimumWidth(190);
    nextButton = button(u"Nächste ▶"_s, "nextButton", this);
    auto *questionRow = new QHBoxLayout;
    questionRow->addWidget(new QLabel(u"Frage:"_s, this));
    questionRow->addWidget(questionTextField, 1);
    questionRow->addWidget(new QLabel(u"Punktmultiplikator:"_s, this));
    questionRow->addWidget(pointModifierBox);
    questionRow->addSpacing(12);
    questionRow->addWidget(previousButton);
    questionRow->addWidget(stepLabel);
    questionRow->addWidget(nextButton);

    // Left: the raw answers.
    auto *inputPanel = new QWidget(this);
    // The counting side shortens answers to maxCaptionLength, so lines are cut at twice that; with
    // a limit of 50, a line stays at up to 100 characters.
    auto *answersBox = new PlainTextField(inputPanel);
    // Every answer is shortened to the caption's limit when counted; twice
    // that keeps what counting needs and the box quick.
    answersBox->setLineLimit(2 * QuestionRules::maxCaptionLength);
    // Kept as a QPlainTextEdit pointer; the textChanged connection below is made through that
    // type.
    answersTextField = answersBox;
    answersTextField->setObjectName(u"answersTextField"_s);
    answersTextField->setPlaceholderText(u"Antworten hier einfügen, eine pro Zeile"_s);
    countButton = button(u"Auszählen"_s, "countButton", inputPanel);
    loadCsvButton = button(loadCsvText, "loadCsvButton", inputPanel);
    auto *inputButtons = new QHBoxLayout;
    inputButtons->addWidget(countButton);
    inputButtons->addWidget(loadCsvButton);
    inputButtons->addStretch();
    auto *inputLayout = new QVBoxLayout(inputPanel);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->addWidget(new QLabel(u"Antworten der Gäste"_s, inputPanel));
    inputLayout->addWidget(answersTextField, 1);
    inputLayout->addLayout(inputButtons);

    // Right: the groups and what the host decides.
    auto *groupsPanel = new QWidget(this);
    // The table has no model until the first showQuestion(), so selectedRows() must cope with a
    // null selection model.
    groupsView = SurveyControls::groupsView(groupsPanel);
    mergeButton = button(u"Zusammenfassen"_s, "mergeButton", groupsPanel);
    renameButton = button(u"Umbenennen"_s, "renameButton", groupsPanel);
    ignoreButton = button(u"Ignorieren"_s, "ignoreButton", groupsPanel);
    undoButton = button(u"Rückgängig"_s, "undoButton", groupsPanel);
    scaleCheckBox = new QCheckBox(u"Auf 100 Leute hochrechnen"_s, groupsPanel);
    scaleCheckBox->setObjectName(u"scaleCheckBox"_s);
    totalsLabel = new QLabel(groupsPanel);
    totalsLabel->setObjectName(u"totalsLabel"_s);
    hintLabel = new QLabel(groupsPanel);
    hintLabel->setObjectName(u"hintLabel"_s);
    hintLabel->setTextFormat(Qt::PlainText);
    hintLabel->setWordWrap(true);
    hintLabel->setStyleSheet(u"color: #a04000"_s);
    auto *groupButtons = new QHBoxLayout;
    for (QWidget *w : {mergeButton, renameButton, ignoreButton, undoButton})
        groupButtons->addWidget(w);
    groupButtons->addStretch();
    auto *numbersRow = new QHBoxLayout;
    numbersRow->addWidget(scaleCheckBox);
    numbersRow->addStretch();
    numbersRow->addWidget(totalsLabel);
    auto *groupsLayout = new QVBoxLayout(groupsPanel);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    groupsLayout->addLayout(groupButtons);
    groupsLayout->addWidget(groupsView, 1);
    groupsLayout->addLayout(numbersRow);
    groupsLayout->addWidget(hintLabel);

    // Stretch factors 1 and 3 give the groups three quarters of any extra width; neither side can
    // be collapsed to nothing.
    auto *splitter = new QSplitter(this);
    splitter->addWidget(inputPanel);
    splitter->addWidget(groupsPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setChildrenCollapsible(false);

    takeOverButton = button(u"Als Frage übernehmen"_s, "takeOverButton", this);
    closeButton = button(u"Schließen"_s, "closeButton", this);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addStretch();
    bottomRow->addWidget(closeButton);
    bottomRow->addWidget(takeOverButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(questionRow);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottomRow);
    // Sized against the parent's screen when there is a parent, so a new window opens where the
    // main window is.
    ScreenRoom::fit(this, {1000, 620}, parent ? parent->screen() : screen());
    ScreenRoom::keepOnScreen(this);

    SurveyControls::addUndoActions(this, mundoGroup);

    connect(countButton, &QPushButton::clicked, this, &SurveyWindow::countButton_Action);
    connect(loadCsvButton, &QPushButton::clicked, this, &SurveyWindow::loadCsvButton_Action);
    connect(previousButton, &QPushButton::clicked, this, &SurveyWindow::previousButton_Action);
    connect(nextButton, &QPushButton::clicked, this, &SurveyWindow::nextButton_Action);
    connect(mergeButton, &QPushButton::clicked, this, &SurveyWindow::mergeButton_Action);
    connect(renameButton, &QPushButton::clicked, this, &SurveyWindow::renameButton_Action);
    connect(ignoreButton, &QPushButton::clicked, this, &SurveyWindow::ignoreButton_Action);
    // Undoes only on the active stack, which is the stack of the question shown.
    connect(undoButton, &QPushButton::clicked, mundoGroup, &QUndoGroup::undo);
    connect(takeOverButton, &QPushButton::clicked, this, &SurveyWindow::takeOverButton_Action);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(mundoGroup, &QUndoGroup::canUndoChanged, undoButton, &QWidget::setEnabled);
    // Any push, undo or redo on the active stack changes its index, so totals, hints and buttons
    // follow every change to the groups.
    connect(mundoGroup, &QUndoGroup::indexChanged, this, &SurveyWindow::updateControls);
    // The check box is disabled without a model, so the check on the model is for the case where
    // it is toggled from code.
    connect(scaleCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (SurveyModel *model = currentModel())
            model->setScaleToHundred(on);
        updateControls();
    });
    // textEdited fires only on typing, so showQuestion()'s setText does not write one entry's text
    // over another's.
    connect(questionTextField, &QLineEdit::textEdited, this, &SurveyWindow::storeFields);
    connect(pointModifierBox, &QSpinBox::valueChanged, this, &SurveyWindow::storeFields);
    // Only enables or disables the count button; the text is read when counting.
    connect(answersTextField, &QPlainTextEdit::textChanged, this, &SurveyWindow::updateControls);
    updateControls();
}

SurveyWindow::~SurveyWindow() = default;

// Null until the first question is added; after that mcurrent stays a valid index, because entries
// are never removed.
SurveyModel *SurveyWindow::currentModel() const
{
    return mcurrent >= 0 ? mentries.at(mcurrent).model : nullptr;
}

// Text of only whitespace does not count. Entries already taken over are not work, and neither are
// untaken entries whose model has no groups.
bool SurveyWindow::hasWork() const
{
    if (!answersTextField->toPlainText().trimmed().isEmpty())
        return true;
    return std::any_of(mentries.cbegin(), mentries.cend(),
                       [](const Entry &e) { return !e.taken && !e.model->groups().isEmpty(); });
}

// Without groups for index i, the new SurveyModel counts q.answers itself. Given two questions and
// one group list, the second question is counted here. Every model is parented to the window and
// its stack is added to the undo group before showQuestion(first) displays the first new entry.
void SurveyWindow::addQuestions(const QList<SurveyQuestion> &questions,
                                const QList<QList<SurveyGroup>> &groups)
{
    const qsizetype first = mentries.size();
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const SurveyQuestion &q = questions.at(i);
        Entry entry;
        entry.text = q.text;
        // Kept apart from text, which the host may edit, so a reloaded file is still recognised by
        // what it said.
        entry.readText = q.text;
        entry.answers = q.answers;
        entry.shortened = q.shortened;
        entry.model = i < groups.size() ? new SurveyModel(groups.at(i), this)
                                        : new SurveyModel(q.answers, this);
        mundoGroup->addStack(entry.model->undoStack());
        mentries.append(entry);
    }
    showQuestion(first);
}

void SurveyWindow::showQuestion(qsizetype index)
{
    // Out-of-range indexes are ignored, so previous at the first question and next at the last do
    // nothing; so does an empty addQuestions().
    if (index < 0 || index >= mentries.size())
        return;
    mcurrent = index;
    const Entry &entry = mentries.at(index);
    questionTextField->setText(entry.text);
    {
        // valueChanged would run storeFields() while the fields are still being filled; blocking
        // it keeps the entry as stored.
        const QSignalBlocker blocker(pointModifierBox);
        pointModifierBox->setValue(entry.pointModifier);
    }
    {
        // Keeps the toggled handler from writing the model's own setting back into it.
        const QSignalBlocker blocker(scaleCheckBox);
        scaleCheckBox->setChecked(entry.model->scaleToHundred());
    }
    groupsView->setModel(entry.model);
    groupsView->setColumnWidth(SurveyModel::CaptionColumn, 220);
    groupsView->setColumnWidth(SurveyModel::CountColumn, 70);
    groupsView->setColumnWidth(SurveyModel::BoardColumn, 100);
    // setModel() gives the view a new selection model, so the connection is made again.
    // UniqueConnection covers showing the same model again, where the old selection model and its
    // connection stay.
    connect(groupsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SurveyWindow::updateControls, Qt::UniqueConnection);
    // From here on, undo and its shortcuts act on this question's stack only.
    mundoGroup->setActiveStack(entry.model->undoStack());
    updateControls();
}

void SurveyWindow::storeFields()
{
    // Before the first count there is no entry; the text typed then is picked up by
    // countButton_Action().
    if (mcurrent < 0)
        return;
    mentries[mcurrent].text = questionTextField->text();
    mentries[mcurrent].pointModifier = pointModifierBox->value();
}

// Works everything out again from the current entry, so it can be called after any change in any
// order.
void SurveyWindow::updateControls()
{
    SurveyModel *model = currentModel();
    const bool taken = mcurrent >= 0 && mentries.at(mcurrent).taken;
    if (mcurrent < 0) {
        stepLabel->setText(u"Noch keine Antworten"_s);
    } else {
        // Shown one-based: mcurrent 0 of three entries reads "Frage 1 von 3".
        QString step = u"Frage %1 von %2"_s.arg(mcurrent + 1).arg(mentries.size());
        if (taken)
            step += u" (übernommen)"_s;
        stepLabel->setText(step);
    }
    previousButton->setEnabled(mcurrent > 0);
    // With three entries, next is enabled at 0 and 1, and disabled at 2.
    nextButton->setEnabled(mcurrent >= 0 && mcurrent + 1 < mentries.size());
    countButton->setEnabled(!answersTextField->toPlainText().trimmed().isEmpty());
    const qsizetype selected = selectedRows().size();
    mergeButton->setEnabled(model && selected >= 2);
    renameButton->setEnabled(model && selected == 1);
    ignoreButton->setEnabled(model && selected >= 1);
    undoButton->setEnabled(mundoGroup->canUndo());
    scaleCheckBox->setEnabled(model);
    takeOverButton->setEnabled(model && !taken);
    if (model) {
        const int counted = model->countedTotal();
        int ignored = 0;
        for (const SurveyGroup &g : model->groups())
            ignored += g.ignored ? g.count() : 0;
        totalsLabel->setText(
            u"Gezählt: %1 Leute, ignoriert: %2 · Summe auf der Tafel: %3"_s.arg(counted)
                .arg(ignored)
                .arg(model->boardTotal()));
    } else {
        totalsLabel->clear();
    }
    QStringList hints;
    // This hint appears only while unscaled, and only for groups still counted. With maxAmount 99,
    // a counted group of 120 triggers it, but an ignored group of 120 does not.
    if (model && !model->scaleToHundred() &&
        std::any_of(model->groups().cbegin(), model->groups().cend(), [](const SurveyGroup &g) {
            return !g.ignored && g.count() > QuestionRules::maxAmount;
        })) {
        hints << u"Mehr als %1 Leute in einer Gruppe: Auf der Tafel steht dafür %1, mehr passt "
                 u"nicht. "
                 u"„%2“ rechnet alle Zahlen auf 100 Leute um."_s.arg(QuestionRules::maxAmount)
                     .arg(scaleCheckBox->text());
    }
    // Set by the last file load, or by a message that could not be shown as a box; it stays until
    // the next one replaces it.
    if (!mloadNotice.isEmpty())
        hints << mloadNotice;
    if (mcurrent >= 0) {
        QStringList cut;
        for (const QString &text : mentries.at(mcurrent).shortened)
            cut << u"„"_s + text.left(40) + (text.size() > 40 ? u"…“"_s : u"“"_s);
        if (!cut.isEmpty())
            hints << u"Auf %1 Zeichen gekürzt: "_s.arg(QuestionRules::maxCaptionLength) +
                         cut.join(u", "_s);
    }
    hintLabel->setText(hints.join(u'\n'));
    hintLabel->setVisible(!hints.isEmpty());
}

// Rows come back sorted ascending whatever the order of selection, and are empty before the table
// has a model.
QList<int> SurveyWindow::selectedRows() const
{
    QList<int> rows;
    if (!groupsView->selectionModel())
        return rows;
    for (const QModelIndex &index : groupsView->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Rows are rebuilt by merge and ignore, so the selection is found again by id. Ids no longer
// present (rowOfId -1) are skipped. Callers check that a model exists first.
void SurveyWindow::selectIds(const QList<int> &ids)
{
    SurveyModel *model = currentModel();
    QItemSelection selection;
    for (int id : ids) {
        const int row = model->rowOfId(id);
        if (row >= 0)
            selection.select(model->index(row, 0), model->index(row, SurveyModel::ColumnCount - 1));
    }
    groupsView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!ids.isEmpty() && model->rowOfId(ids.constFirst()) >= 0) {
        // Moves the current index to the first id without touching the selection just made.
        groupsView->selectionModel()->setCurrentIndex(
            model->index(model->rowOfId(ids.constFirst()), 0), QItemSelectionModel::NoUpdate);
    }
    updateControls();
}

void SurveyWindow::countButton_Action()
{
    // Counting takes the whole box as one question. When grouping finds nothing, the host is told
    // and the text stays in the box.
    const QStringList lines = SurveyForm::answerLines(answersTextField->toPlainText());
    SurveyQuestion question;
    // The question typed before the first count belongs to it.
    question.text = mcurrent < 0 ? questionTextField->text() : QString();
    question.answers = lines;
    if (SurveyTally::group(lines).isEmpty()) {
        MessageBox::show(this, u"Es gibt keine Antwort zum Auszählen."_s);
        return;
    }
    addQuestions({question});
    answersTextField->clear(); // the answers now live in the counted question
    questionTextField->setFocus();
}

void SurveyWindow::loadCsvButton_Action()
{
    // Cancelling the dialog gives an empty path and loads nothing.
    const QString path = QFileDialog::getOpenFileName(
        this, u"Umfrage laden"_s, {}, u"Umfrage-Antworten (*.csv *.txt);;Alle Dateien (*)"_s);
    if (!path.isEmpty())
        loadCsvFile(path);
}

bool SurveyWindow::loadCsvFile(const QString &path)
{
    // While a file is being read, another request is refused, and the button stays disabled until
    // the result arrives.
    if (mloading)
        return false;
    mloading = true;
    loadCsvButton->setEnabled(false);
    loadCsvButton->setText(u"Wird gelesen …"_s);
    runInBackground(
        this,
        [path] {
            FileRead file;
            ChosenFile chosen = readChosenFile(path, QuestionRules::maxSurveyFileBytes);
            file.status = chosen.status;
            if (file.status != ChosenFile::Status::Read)
                return file;
            // Grouped here in the same order as the questions, so FileRead::groups lines up with
            // them.
            file.questions = SurveyForm::questionsFromCsv(chosen.bytes, &file.reading);
            for (const SurveyQuestion &q : std::as_const(file.questions))
                file.groups.append(SurveyTally::group(q.answers));
            return file;
        },
        [this](const FileRead &file) {
            // The button comes back before takeFileRead() runs, so it is usable again even when
            // the load fails.
            mloading = false;
            loadCsvButton->setText(loadCsvText);
            loadCsvButton->setEnabled(true);
            emit csvFileLoaded(takeFileRead(file));
        });
    return true;
}

// Returns true only when at least one new question was added; every false return has told the host
// why.
bool SurveyWindow::takeFileRead(const FileRead &file)
{
    switch (file.status) {
    case ChosenFile::Status::Read:
        break;
    case ChosenFile::Status::TooLarge:
        tellAfterReading(u"Die Datei ist zu groß für eine Umfrage (größer als %1)."_s.arg(
            QuestionRules::inMegabytes(QuestionRules::maxSurveyFileBytes)));
        return false;
    // Covers every status other than Read and TooLarge.
    default:
        tellAfterReading(u"Die Datei kann nicht gelesen werden."_s);
        return false;
    }
    const SurveyForm::Reading &reading = file.reading;
    const QList<SurveyQuestion> &read = file.questions;
    if (!reading.isText) {
        tellAfterReading(IncomingText::notTextMessage());
        return false;
    }
    if (read.isEmpty()) {
        tellAfterReading(u"In der Datei stehen keine Antworten."_s);
        return false;
    }
    // A question read before, with the same answers, is not added twice.
    QList<SurveyQuestion> questions;
    QList<QList<SurveyGroup>> groups;
    qsizetype again = 0;
    for (qsizetype i = 0; i < read.size(); ++i) {
        const SurveyQuestion &q = read.at(i);
        // Both the read text and the answers must match. The same question with other answers is
        // added as a new one.
        const bool loaded = std::any_of(mentries.cbegin(), mentries.cend(), [&](const Entry &e) {
            return e.readText == q.text && e.answers == q.answers;
        });
        if (loaded) {
            ++again;
        } else {
            questions.append(q);
            // file.groups is indexed like read, so the kept questions keep their own groups.
            groups.append(file.groups.at(i));
        }
    }
    if (questions.isEmpty()) {
        tellAfterReading(u"Die Fragen dieser Datei sind schon geladen."_s);
        return false;
    }
    QStringList notes;
    // One repeat reads "Eine Frage … war"; three read "3 Fragen … waren".
    if (again > 0)
        notes << u"%1 der Datei %2 schon geladen und nicht noch einmal hinzugefügt."_s
                     .arg(again == 1 ? u"Eine Frage"_s : QString::number(again) + u" Fragen"_s)
                     .arg(again == 1 ? u"war"_s : u"waren"_s);
    QStringList inSet;
    for (const SurveyQuestion &q : std::as_const(questions)) {
        // Spacing and case are ignored, so "  Lieblings  Eis" matches "lieblings eis". An empty
        // text is never compared.
        const QString key = q.text.simplified().toCaseFolded();
        const auto &set = mset.questions;
        if (!key.isEmpty() && std::any_of(set.cbegin(), set.cend(), [&](const QuestionPtr &x) {
                return x->Caption().simplified().toCaseFolded() == key;
            }))
            inSet << u"„"_s + q.text + u"“"_s;
    }
    if (!inSet.isEmpty())
        notes << u"Schon als Frage übernommen: "_s + inSet.join(u", "_s);
    // Replaced on each successful load, and cleared when there are no notes.
    mloadNotice = notes.join(u'\n');
    // Shows the first new question, whose updateControls() puts the notice on screen.
    addQuestions(questions, groups);
    return true;
}

// The file was read on a worker; meanwhile the host may have turned to
// another window of the program. A box then would wait behind it and block
// it unseen, so the message is a line in this window. Otherwise the box
// opens over this window, brought to the front.
void SurveyWindow::tellAfterReading(const QString &text)
{
    const QWidget *active = QApplication::activeWindow();
    // A box is shown only when no modal dialog is open and this window, or no window at all, is
    // active.
    if (!QApplication::activeModalWidget() && (!active || active == this)) {
        raise();
        activateWindow();
        MessageBox::show(this, text);
        return;
    }
    // Shown in the hint line by the updateControls() that follows.
    mloadNotice = text;
    updateControls();
}

void SurveyWindow::previousButton_Action()
{
    // showQuestion() ignores -1, so this does nothing at the first question.
    showQuestion(mcurrent - 1);
}

void SurveyWindow::nextButton_Action()
{
    showQuestion(mcurrent + 1);
}

void SurveyWindow::mergeButton_Action()
{
    SurveyModel *model = currentModel();
    const QList<int> rows = selectedRows();
    if (!model || rows.size() < 2)
        return;
    // With counts 5, 9 and 9 in rows 2, 4 and 7, row 4 wins: only a larger count replaces the
    // current choice. Its id is read before merge(), because the rows are renumbered afterwards.
    int largest = rows.constFirst();
    for (int row : rows) {
        if (model->groups().at(row).count() > model->groups().at(largest).count())
            largest = row;
    }
    const int id = model->groups().at(largest).id;
    if (model->merge(rows)) {
        selectIds({id});
        // The caption of the largest group is kept; the host may change it.
        groupsView->edit(model->index(model->rowOfId(id), SurveyModel::CaptionColumn));
    }
}

void SurveyWindow::renameButton_Action()
{
    const QList<int> rows = selectedRows();
    if (SurveyModel *model = currentModel(); model && rows.size() == 1)
        groupsView->edit(model->index(rows.constFirst(), SurveyModel::CaptionColumn));
}

void SurveyWindow::ignoreButton_Action()
{
    SurveyModel *model = currentModel();
    const QList<int> rows = selectedRows();
    if (!model || rows.isEmpty())
        return;
    // On groups that are all ignored already, the button counts them again.
    const bool allIgnored = std::all_of(rows.cbegin(), rows.cend(),
                                        [&](int row) { return model->groups().at(row).ignored; });
    // The ids are collected before setIgnored(), because the rows may be rebuilt.
    QList<int> ids;
    for (int row : rows)
        ids.append(model->groups().at(row).id);
    if (model->setIgnored(rows, !allIgnored))
        selectIds(ids);
}

void SurveyWindow::takeOverButton_Action()
{
    SurveyModel *model = currentModel();
    if (!model || mentries.at(mcurrent).taken)
        return;
    // Stores the fields first, so the entry matches what is taken over.
    storeFields();
    QString problem;
    const QuestionPtr question =
        model->makeQuestion(questionTextField->text(), pointModifierBox->value(), &problem);
    // makeQuestion() fills problem when it refuses; the entry then stays untaken.
    if (!question) {
        MessageBox::show(this, problem);
        return;
    }
    mset.addQuestion(question, mainWindow);
    mentries[mcurrent].taken = true;
    // On to the next question of the form that still waits.
    for (qsizetype i = 1; i < mentries.size(); ++i) {
        const qsizetype next = (mcurrent + i) % mentries.size();
        if (!mentries.at(next).taken) {
            showQuestion(next);
            return;
        }
    }
    updateControls();
}

void SurveyWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window, its entries and pasted text; an accepted close deletes
    // the window.
    if (hasWork() &&
        !MessageBox::confirm(this, u"Die Auswertung ist noch nicht übernommen."_s,
                             u"Wenn du das Fenster schließt, gehen die gezählten Antworten "
                             u"verloren."_s,
                             u"Verwerfen"_s)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
