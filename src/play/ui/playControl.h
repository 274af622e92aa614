#pragma once

#include "board/CounterTimer.h"
#include "board/Sound.h"
#include "common/ui/Anchors.h"
#include "play/Keys.h"
#include "play/Round.h"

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

    // A view of `round`: it shows the round's values in its controls,
    // hands every click, key and typed number to the round, and plays the
    // cues the round asks for.
    playControl(Round &round, SoundLibrary &sounds, QWidget *parent = nullptr);
    ~playControl() override;

    Round &round() const { return mround; }

    // The round's values, as the panel shows them.
    qint64 openPoints() const;
    void setOpenPoints(qint64 value);
    qint64 leftPoints() const;
    void setLeftPoints(qint64 value);
    qint64 rightPoints() const;
    void setRightPoints(qint64 value);
    qint64 leftWrong() const;
    void setLeftWrong(qint64 value);
    qint64 rightWrong() const;
    void setRightWrong(qint64 value);
    qint64 questionIndex() const;
    void setQuestionIndex(qint64 value);

    void answerWrong(qint64 count);
    void answerSelectionChanged(int row, int column);
    void questionSelectionChanged(int row, int column);
    void updateUi();
    void playSound(const std::shared_ptr<Sound> &sound);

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
    void connectRound();
    std::shared_ptr<Sound> cachedSound(CachedSound &cache, const QString &fileName);
    std::shared_ptr<Sound> cueSound(Round::Cue cue);

    // What the round holds, shown in the controls: after every change the
    // numbers, the marks and which controls the host may use; after a
    // question came or went, its answers.
    void showRound();
    void showQuestion();
    QLineEdit *fieldOf(Round::Value value) const;
    void showValue(Round::Value value);
    void startIntroPictures();
    // Hand entry: a lone "-" or an empty field is a number still being
    // typed: it counts as 0, but the field keeps what the host typed.
    void takeHandEntry(QLineEdit *field, const std::function<void(qint64)> &set);
    void toggleMarkOfSelectedRow(TWListbox *list, void (playControl::*changed)(int, int));

    // The keys of a round; each runs the handler of its control.
    void createShortcuts();
    void addShortcuts(QWidget *window);
    void runKeyStep(const Keys::Binding &binding);
    void doStep(Keys::Step step, int row);
    // A refusal the console says: in a message box.
    void refuse(const QString &text);
    QPushButton *buttonFor(Keys::Step step) const; // the button a key presses, if any
    void toggleMarkByKey(TWListbox *list, int row, void (playControl::*changed)(int, int));

    Round &mround;
    SoundLibrary &msounds;
    CachedSound mintroSound;
    CachedSound mwrongSound;
    CachedSound mcorrectSound;
    Anchors manchors{QSize(designWidth, designHeight)};
    QList<std::pair<QPointer<QShortcut>, Keys::Step>> mshortcuts;
    QLineEdit *mtyping = nullptr; // the field with a number still being typed
};
