/*
 * Builds the question and answer dialogs by hand with fixed geometry, together with their shared
 * helpers: a key filter for number fields and StoredCaption, which decides what caption a save
 * stores. A dialog is filled through setQuestionIndex or setAnswerIndex, which fill StoredCaption
 * so that a caption left alone is written back unchanged. Every edit of the text field refreshes a
 * note on how saving would change it. Saving closes without touching the set when nothing changed,
 * shows the rules' problem text and stays open when a value is refused, and otherwise adds or
 * edits the item and calls into App.
 */
#include "QuestionDialogs.h"

#include "common/ui/MessageBox.h"
#include "files/NumberText.h"
#include "questions/App.h"
#include "questions/IncomingText.h"
#include "questions/QuestionRules.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace {
// Both dialogs: movable, closable, minimisable, fixed in size, modal.
void setUpDialog(QDialog &dialog, const QString &title, QSize size)
{
    dialog.setWindowTitle(title);
    // With CustomizeWindowHint only the listed hints apply, so there is no maximise button.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    dialog.setFixedSize(size);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Every close(), including the one after saving, deletes the dialog, so a dialog must not be
    // used again after it closes.
    dialog.setAttribute(Qt::WA_DeleteOnClose);
}

template<typename T> T *place(T *widget, const char *name, const QRect &rect)
{
    widget->setObjectName(QLatin1StringView(name));
    widget->setGeometry(rect);
    return widget;
}

// The number field's key filter, "Abbrechen" (Escape) and "Speichern"
// (Return) at `top`, and the keyboard order text, number, save, cancel.
void addButtons(QDialog &dialog, int top, QLineEdit *text, QLineEdit *number, QPushButton *&cancel,
                QPushButton *&save)
{
    // The filter is parented to the field and is deleted with it.
    number->installEventFilter(new DigitKeyFilter(number));
    cancel = place(new QPushButton(u"Abbrechen"_s, &dialog), "cancelButton", {361, top, 91, 20});
    save = place(new QPushButton(u"Speichern"_s, &dialog), "saveButton", {464, top, 96, 20});
    save->setDefault(true);
    // Without this, focusing Abbrechen would make it the default and Return would cancel instead
    // of saving.
    cancel->setAutoDefault(false);
    QWidget::setTabOrder(text, number);
    QWidget::setTabOrder(number, save);
    QWidget::setTabOrder(save, cancel);
    text->setFocus();
}

// A whole number from a field; empty counts as 0, pasted junk is read as
// far as it is a number.
qint64 fieldNumber(const QLineEdit *field)
{
    return NumberText::lenientInt64(field->text());
}

QLabel *noteLabel(QDialog &dialog, const char *name, const QRect &rect)
{
    auto *label = place(new QLabel(&dialog), name, rect);
    QFont small = label->font();
    small.setPixelSize(11);
    label->setFont(small);
    label->setStyleSheet(u"color: #a04000"_s);
    // Plain text so a caption containing markup characters is shown exactly as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void showNote(QLabel *label, const QString &text)
{
    label->setText(text);
    // The tooltip may be read as rich text, so the note is escaped first; an empty note clears the
    // tooltip.
    label->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text));
}

} // namespace

bool DigitKeyFilter::swallows(const QString &keyText)
{
    if (keyText.isEmpty())
        return false; // arrows, function keys: no character at all
    // Only the first character decides. For example, '7' is 0x37 and passes, and Backspace gives
    // 0x08, which passes as a control character.
    const char16_t code = keyText.at(0).unicode();
    if (code >= u'0' && code <= u'9')
        return false;
    return code > 31; // control characters pass; space, letters, "-", DEL do not
}

bool DigitKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts such as Ctrl+V (paste) carry a control character or none.
        if (!(key->modifiers() & Qt::ControlModifier) && swallows(key->text()))
            return true;
    }
    // Every other event, and any key that is not swallowed, goes on to the field.
    return QObject::eventFilter(watched, event);
}

void StoredCaption::fill(QLineEdit *field, const QString &caption)
{
    // Set before setText as well, because the textChanged handler calls untouched() during that
    // call.
    mfilled = true;
    mcaption = caption;
    mshown = caption; // already while the field tells of its new text
    field->setText(caption);
    // The field may not show exactly what was set, for instance when it is cut to maxLength, so
    // untouched() compares with what is actually shown.
    mshown = field->text();
}

bool StoredCaption::untouched(const QLineEdit *field) const
{
    // Before fill() nothing counts as untouched, so a new item's caption is always cleaned.
    return mfilled && field->text() == mshown;
}

QString StoredCaption::toStore(const QLineEdit *field) const
{
    // A caption filled from the set comes back exactly, even where IncomingText::caption would
    // change it. A single typed change sends the whole field through cleaning.
    return untouched(field) ? mcaption : IncomingText::caption(field->text());
}

QString StoredCaption::note(const QLineEdit *field) const
{
    // No note while untouched, which matches the choice made in toStore.
    return untouched(field) ? QString() : IncomingText::cleaningNote(field->text());
}

QuestionWindow::QuestionWindow(App &set, QWidget *parent) : QDialog(parent), mset(set)
{
    setUpDialog(*this, u"Frage"_s, {580, 160});
    Label3 = place(new QLabel(u"100 Leute haben wir gefragt, nennen Sie etwas …"_s, this), "Label3",
                   {20, 20, 540, 20});
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label1 = place(new QLabel(u"Frage:"_s, this), "Label1", {20, 53, 100, 20});
    questionTextField = place(new QLineEdit(this), "questionTextField", {141, 52, 419, 22});
    Label2 = place(new QLabel(u"Punktmultiplikator:"_s, this), "Label2", {20, 79, 120, 20});
    pointmodifierTextField =
        place(new QLineEdit(u"1"_s, this), "pointmodifierTextField", {141, 78, 419, 22});
    addButtons(*this, 120, questionTextField, pointmodifierTextField, cancelButton, saveButton);
    cleanLabel = noteLabel(*this, "cleanLabel", {141, 101, 419, 18});
    connect(questionTextField, &QLineEdit::textChanged, this, &QuestionWindow::showCleaning);
    connect(saveButton, &QPushButton::clicked, this, &QuestionWindow::saveButton_Action);
    connect(cancelButton, &QPushButton::clicked, this, &QuestionWindow::cancelButton_Action);
}

void QuestionWindow::setQuestionIndex(qint64 value)
{
    mquestionIndex = value;
    // When questionAt gives no question, as when adding, the defaults stay: an empty caption and
    // multiplier 1.
    if (const QuestionPtr q = mset.questionAt(value)) {
        pointmodifierTextField->setText(NumberText::decimal(q->pointModifier()));
        mstored.fill(questionTextField, q->Caption());
        // setText emits textChanged only when the text differs, so this call covers a caption
        // equal to what the field already held.
        showCleaning();
    }
}

void QuestionWindow::showCleaning()
{
    showNote(cleanLabel, mstored.note(questionTextField));
}

void QuestionWindow::saveButton_Action()
{
    const QString caption = mstored.toStore(questionTextField);
    const qint64 multiplier = fieldNumber(pointmodifierTextField);
    const QuestionPtr edited = mset.questionAt(mquestionIndex);
    // When there is no question at the index, as when adding, this is skipped and the checks
    // always run.
    if (edited && mstored.untouched(questionTextField) && multiplier == edited->pointModifier()) {
        close(); // nothing changed: the set and its file stay as they are
        return;
    }
    // A refused caption or multiplier keeps the dialog open with the fields as they were typed.
    if (const QString problem = QuestionRules::questionProblem(caption, multiplier);
        !problem.isEmpty()) {
        MessageBox::show(this, problem);
        return;
    }
    App &app = mset;
    // A negative index adds a question and an index with a question edits it. An index whose
    // question has gone stores nothing and only closes.
    if (mquestionIndex < 0) {
        auto question = std::make_shared<Question>();
        question->setCaption(caption);
        question->setPointModifier(multiplier);
        app.addQuestion(question, mainWindow);
    } else if (edited) {
        edited->setCaption(caption);
        edited->setPointModifier(multiplier);
        // The Question object is changed in place, so App learns of the edit only through this
        // call.
        app.QuestionsChanged();
    }
    close();
}

void QuestionWindow::cancelButton_Action()
{
    close();
}

AnswerWindow::AnswerWindow(App &set, QWidget *parent) : QDialog(parent), mset(set)
{
    setUpDialog(*this, u"Antwort"_s, {580, 128});
    Label1 = place(new QLabel(u"Antwort:"_s, this), "Label1", {20, 21, 100, 20});
    captionTextField = place(new QLineEdit(this), "captionTextField", {141, 20, 419, 22});
    Label2 = place(new QLabel(u"Anzahl der Leute:"_s, this), "Label2", {20, 47, 120, 20});
    amountTextField = place(new QLineEdit(u"10"_s, this), "amountTextField", {141, 46, 419, 22});
    addButtons(*this, 88, captionTextField, amountTextField, cancelButton, saveButton);
    // While the host types: would saving clean it, would the board shorten it?
    cutLabel = noteLabel(*this, "cutLabel", {141, 69, 419, 18});
    // The note combines cleaning and board shortening, so it follows each edit.
    connect(captionTextField, &QLineEdit::textChanged, this, &AnswerWindow::showCut);

    connect(saveButton, &QPushButton::clicked, this, &AnswerWindow::saveButton_Action);
    connect(cancelButton, &QPushButton::clicked, this, &AnswerWindow::cancelButton_Action);
}

void AnswerWindow::setBoardSize(QSize board)
{
    mcutTexts.setBoardSize(board);
    // A different board can shorten the answer differently, so the note is redone at once.
    showCut();
}

void AnswerWindow::showCut()
{
    // The board check runs on the text that would be stored, not on the raw field.
    const QString caption = mstored.toStore(captionTextField);
    const QString shown = mcutTexts.shown(caption);
    QStringList notes{mstored.note(captionTextField)};
    if (shown != caption)
        notes << CutTexts::note(shown);
    // Drops an empty cleaning note so the joined text has no leading space. With both notes
    // present, they are joined by one space.
    notes.removeAll(QString());
    showNote(cutLabel, notes.join(u' '));
}

void AnswerWindow::setAnswerIndex(qint64 value)
{
    manswerIndex = value;
    const QuestionPtr q = mset.questionAt(mquestionIndex);
    // questionIndex must be set first. An out-of-range answer index or a missing question leaves
    // the defaults: an empty caption and 10.
    if (value >= 0 && q && value < q->answers().size()) {
        // Kept so that saving can tell an unchanged amount without reparsing the stored value's
        // text.
        mstoredAmount = q->answers(value)->amount;
        amountTextField->setText(NumberText::decimal(mstoredAmount));
        mstored.fill(captionTextField, q->answers(value)->caption);
        showCut();
    }
}

void AnswerWindow::saveButton_Action()
{
    const QuestionPtr question = mset.questionAt(mquestionIndex);
    // The question may have gone since the dialog opened; then nothing is saved.
    if (!question) {
        close();
        return;
    }
    const QString caption = mstored.toStore(captionTextField);
    const qint64 amount = fieldNumber(amountTextField);
    // Only an edit can be unchanged; adding always goes on to the checks.
    if (manswerIndex >= 0 && mstored.untouched(captionTextField) && amount == mstoredAmount) {
        close(); // nothing changed: the set and its file stay as they are
        return;
    }
    if (const QString problem = QuestionRules::answerProblem(caption, amount); !problem.isEmpty()) {
        MessageBox::show(this, problem);
        return;
    }
    if (manswerIndex < 0) {
        question->answer(caption, amount);
    } else if (manswerIndex < question->answers().size()) {
        Answer &answer = *question->answers(manswerIndex);
        answer.caption = caption;
        answer.amount = amount; // an uncovered answer stays uncovered
    }
    // Runs for adds and edits alike, since either can change where the answer belongs.
    question->sortAnswers();
    mset.QuestionsChanged();
    close();
}

void AnswerWindow::cancelButton_Action()
{
    close();
}
