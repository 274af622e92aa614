#pragma once

#include "board/CounterTimer.h"
#include "board/Sound.h"
#include "common/ui/Anchors.h"
#include "play/Keys.h"
#include "play/PlayedQuestions.h"
#include "play/RoundState.h"
#include "questions/Question.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class BeamerControlHolder;
class BeamerWindow;
class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSlider;
class RoundFile;
class TWListbox;
class beamerControl;

// The panel with which the host runs the show: the questions and answers
// with their marks, the open points, the team totals, the wrong answers, the
// intro, the sound cues and a live copy of the board.
class playControl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int designWidth = 1054;
    static constexpr int designHeight = 554;
    static constexpr int answerShowMs = 3000;
    static constexpr int crossMs = 1000;
    static constexpr int introStepMs = 468;
    // The column of the two round lists that holds the marks.
    static constexpr int markColumn = 2;

    explicit playControl(SoundLibrary &sounds, QWidget *parent = nullptr);
    ~playControl() override;

    // Round values (scores, wrong answers, the active question). Each setter
    // keeps the value, its field and the board in step.
    qint64 openPoints() const { return mopenPoints; }
    void setOpenPoints(qint64 value);
    qint64 leftPoints() const { return mleftPoints; }
    void setLeftPoints(qint64 value);
    qint64 rightPoints() const { return mrightPoints; }
    void setRightPoints(qint64 value);
    qint64 leftWrong() const { return mleftWrong; }
    void setLeftWrong(qint64 value);
    qint64 rightWrong() const { return mrightWrong; }
    void setRightWrong(qint64 value);
    qint64 questionIndex() const { return mquestionIndex; }
    void setQuestionIndex(qint64 value);
    // The question on the board, followed by object so that editing the set
    // during a round never makes the round address another question.
    const QuestionPtr &activeQuestion() const { return mactiveQuestion; }

    void answerWrong(qint64 count);
    void answerSelectionChanged(int row, int column);
    void questionSelectionChanged(int row, int column);
    void updateUi();
    void playSound(const std::shared_ptr<Sound> &sound);

    // The round kept in `file` after every change from now on (none: not
    // kept). The file must outlive the panel or be set back to none.
    void setRoundFile(RoundFile *file);
    // The round as it stands, and the round put back as it was: values,
    // marks, the question on the board and the board's title lines.
    RoundState roundState() const;
    void restoreRound(const RoundState &state);
    // Points anywhere or a question on the board: quitting would end a show.
    bool showInProgress() const;

    // Opens the three cues ahead of their first use, so that the first
    // uncovered answer does not wait for the sound system.
    void preloadSounds();

    // The three cues, each opened at its first use.
    std::shared_ptr<Sound> Far_Away_Sting();
    std::shared_ptr<Sound> FA_Wrong_Way_1_1();
    std::shared_ptr<Sound> LQ_Correct_Answer_01();

    // Rebuilds the questions list from the question set: no row selected, no
    // mark set; the round goes on with its question wherever it now stands.
    void refillQuestions();

    // Handlers of the controls and timers.
    void introButton_Action();
    void introTimer_Action(CounterTimer &timer);
    void introWaitTimer_Action();
    void answerShowTimer_Action();
    void xTimer_Action();
    void volumeSlider_ValueChanged();
    void questionCancelButton_Action();
    void leftPointsAdd_Action();
    void rightPointsAdd_Action();
    void leftWrongButton_Action();
    void rightWrongButton_Action();
    void openPointsInput_TextChange();
    void leftPointsTextField_TextChange();
    void rightPointsTextField_TextChange();
    void leftWrongTextField_TextChange();
    void rightWrongTextField_TextChange();
    void questionsListbox_CellAction(int row, int column);
    void questionsListbox_KeyDown(QKeyEvent *event);
    void answersListbox_CellAction(int row, int column);
    void answersListbox_KeyDown(QKeyEvent *event);
    void keysCheckbox_Action();
    // The letters and digits work in the board window too.
    void addBoardWindowKeys(QWidget *boardWindow);

    // Stops the intro (as its button does) and every cue that sounds.
    void stopIntroAndCues();
    void stopAllCues();
    // Whether the question has been on the board in this run.
    bool isPlayed(const Question *question) const { return mplayed.isPlayed(question); }
    // The answers list's rows: the answers of the question on the board.
    const QList<AnswerPtr> &answerRows() const { return manswerRows; }

    // A key's step for a remote control, run exactly as the key runs it
    // (whatever has the focus). The refusal the console would show in a
    // message box is returned instead of shown; empty when there was none.
    QString runStep(Keys::Step step, int row = -1);
    // Ticks "Aktiv" of question `row`, as "N" does for the next one; a row
    // whose mark is set already is left alone.
    QString pickQuestion(int row);

    QPointer<BeamerWindow> beamerWindow; // kept for the main window, not used here
    std::shared_ptr<Sound> soundPlayer;  // the cue started last

    QPushButton *introButton;
    QLabel *Label1;
    QLabel *introWaitLabel; // the intro's music is still being read
    QSlider *volumeSlider;
    QLabel *Label2;
    QPushButton *questionCancelButton;
    QLabel *answerLabel;
    QCheckBox *countPointsCheckbox;
    QCheckBox *keysCheckbox; // "Tastenkürzel": the letters and digits on or off
    TWListbox *questionsListbox;
    TWListbox *answersListbox;
    QLabel *Label5;
    QLineEdit *openPointsInput;
    QLabel *Label9;
    QPushButton *leftPointsAdd;
    QFrame *Rectangle1;
    QPushButton *rightPointsAdd;
    QLabel *Label7;
    QLineEdit *leftPointsTextField;
    QLineEdit *rightPointsTextField;
    QLabel *Label10;
    QPushButton *leftWrongButton;
    QLineEdit *leftWrongTextField;
    QPushButton *rightWrongButton;
    QLineEdit *rightWrongTextField;
    beamerControl *beamerControl1;

    CounterTimer introTimer;
    QTimer xTimer;
    QTimer answerShowTimer;
    // Looks, a frame after the intro was pressed, whether its music still
    // waits to be read, and then until it sounds.
    QTimer introWaitTimer;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct CachedSound
    {
        bool tried = false;
        std::shared_ptr<Sound> sound;
    };

    void createControls();
    void connectHandlers();
    BeamerControlHolder &holder() const;
    std::shared_ptr<Sound> cachedSound(CachedSound &cache, const QString &fileName);

    // The setters' work; `showInField` is false while the host is still
    // typing a number (a lone "-", or an empty field).
    void storeOpenPoints(qint64 value, bool showInField);
    void storeTotal(qint64 &member, QLineEdit *field, qint64 &boardField, qint64 value,
                    bool showInField);
    void storeWrong(qint64 &member, QLineEdit *field, qint64 &boardField, qint64 value,
                    bool showInField);
    // Hand entry: hands the field's number to `store`, and when the host
    // leaves a field with an unfinished number, shows the value again.
    void takeHandEntry(QLineEdit *field, const std::function<void(qint64, bool)> &store);
    void takeTotalEntry(QLineEdit *field, qint64 &member, qint64 &boardField);
    void takeWrongEntry(QLineEdit *field, qint64 &member, qint64 &boardField);
    void awardTo(qint64 &total, void (playControl::*setter)(qint64));
    void countWrong(qint64 wrong, void (playControl::*setter)(qint64));
    void toggleMarkOfSelectedRow(TWListbox *list, void (playControl::*changed)(int, int));
    // Keeps the round in the round file; within a RoundChange only once, at
    // its end, so that a file never holds half of one host action.
    void recordRound();
    struct RoundChange
    {
        explicit RoundChange(playControl &panel) : panel(panel) { ++panel.mroundChangeDepth; }
        ~RoundChange()
        {
            if (--panel.mroundChangeDepth == 0)
                panel.recordRound();
        }
        playControl &panel;
    };

    // The keys of a round; each runs the handler of its control.
    void createShortcuts();
    void addShortcuts(QWidget *window);
    void runKeyStep(const Keys::Binding &binding);
    void doStep(Keys::Step step, int row);
    void pickByKey(int row);
    // A refusal: a message box, or the text for whoever runs a remote step.
    void refuse(const QString &text);
    QString catchingRefusal(const std::function<void()> &step);
    QPushButton *buttonFor(Keys::Step step) const; // the button a key presses, if any
    void toggleMarkByKey(TWListbox *list, int row, void (playControl::*changed)(int, int));
    void nextQuestionByKey();
    void markPlayed(const QuestionPtr &question);

    SoundLibrary &msounds;
    CachedSound mintroSound;
    CachedSound mwrongSound;
    CachedSound mcorrectSound;
    Anchors manchors{QSize(designWidth, designHeight)};

    qint64 mopenPoints = 0;
    qint64 mleftPoints = 0;
    qint64 mrightPoints = 0;
    qint64 mleftWrong = 0;
    qint64 mrightWrong = 0;
    qint64 mquestionIndex = -1;
    QuestionPtr mactiveQuestion;
    QList<AnswerPtr> manswerRows; // the answers list's rows, in order
    PlayedQuestions mplayed;
    QList<std::pair<QPointer<QShortcut>, Keys::Step>> mshortcuts;
    RoundFile *mroundFile = nullptr;
    int mroundChangeDepth = 0;
    QString *mcaughtRefusal = nullptr; // while a remote step runs
};
