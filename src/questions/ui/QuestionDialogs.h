#pragma once

#include "board/CutTexts.h"

#include <QDialog>
#include <QPointer>

class App;
class QLabel;
class QLineEdit;
class QPushButton;

// Lets only digits and control keys (backspace, tab, arrows) through to a
// number field; pasted text is not filtered.
class DigitKeyFilter : public QObject
{
public:
    using QObject::QObject;
    // True when the key is swallowed.
    static bool swallows(const QString &keyText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The caption a dialog was filled with: a caption the host leaves as it is
// is stored back exactly so, even where the rules for typed text would
// clean it (a set from a backup or an earlier version).
class StoredCaption
{
public:
    // Remembers `caption` and the text `field` shows for it.
    void fill(QLineEdit *field, const QString &caption);
    bool untouched(const QLineEdit *field) const;
    // What saving stores: the caption as it was when untouched, else the
    // field's text cleaned as every caption that comes in.
    QString toStore(const QLineEdit *field) const;
    // The dialog's note before saving: how the typed text will change.
    QString note(const QLineEdit *field) const;

private:
    bool mfilled = false;
    QString mcaption;
    QString mshown;
};

// The dialog in which the host adds a question or edits one.
class QuestionWindow : public QDialog
{
    Q_OBJECT

public:
    // Adds to or edits a question of `set`.
    explicit QuestionWindow(App &set, QWidget *parent = nullptr);

    qint64 questionIndex() const { return mquestionIndex; }
    // 0 or more: fills the fields from that question of the set.
    void setQuestionIndex(qint64 value);
    // Set when adding: the new question is selected in its question list
    // (the console, a QuestionSetWindow).
    QPointer<QObject> mainWindow;

    void saveButton_Action();
    void cancelButton_Action();

    QLabel *Label3;
    QLabel *Label1;
    QLineEdit *questionTextField;
    QLabel *Label2;
    QLineEdit *pointmodifierTextField;
    QPushButton *cancelButton;
    QPushButton *saveButton;
    QLabel *cleanLabel; // says how saving would change what the host typed

private:
    void showCleaning();

    App &mset;
    qint64 mquestionIndex = -1;
    StoredCaption mstored;
};

// The dialog in which the host adds an answer to a question or edits one.
class AnswerWindow : public QDialog
{
    Q_OBJECT

public:
    // Adds to or edits an answer of a question of `set`.
    explicit AnswerWindow(App &set, QWidget *parent = nullptr);

    qint64 questionIndex() const { return mquestionIndex; }
    void setQuestionIndex(qint64 value) { mquestionIndex = value; }
    qint64 answerIndex() const { return manswerIndex; }
    // 0 or more (with questionIndex set first): fills the fields from that answer.
    void setAnswerIndex(qint64 value);
    // The board the answer is fitted to (standard 16:9 unless set).
    void setBoardSize(QSize board);

    void saveButton_Action();
    void cancelButton_Action();

    QLabel *Label1;
    QLineEdit *captionTextField;
    QLabel *Label2;
    QLineEdit *amountTextField;
    QPushButton *cancelButton;
    QPushButton *saveButton;
    // Says how saving would change what the host typed, and how the board
    // would shorten the answer.
    QLabel *cutLabel;

private:
    void showCut();

    App &mset;
    qint64 mquestionIndex = -1;
    qint64 manswerIndex = -1;
    StoredCaption mstored;
    qint64 mstoredAmount = 0;
    CutTexts mcutTexts;
};
