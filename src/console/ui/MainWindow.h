#pragma once

#include "board/CutTexts.h"
#include "board/ui/BeamerWindow.h"
#include "common/ui/Anchors.h"
#include "questions/App.h"
#include "remote/NetworkChoice.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QNetworkAccessManager;
class QPushButton;
class QTabWidget;
class KeptBoardPlace;
class QuestionFileActions;
class RemoteWindow;
class RoundFile;
class SaveWarningBar;
class SoundLibrary;
class TWListbox;
class TechnikCheck;
class UpdateCheck;
class playControl;

// What the console is wired to; main() passes the real ones, tests their own.
struct ConsoleServices
{
    SoundLibrary *sounds = nullptr;
    QNetworkAccessManager *network = nullptr; // none: no update check
    QUrl updateUrl;
    QUrl homepageUrl;
    RoundFile *roundFile = nullptr; // none: the round is not kept on disk
    // Where the remote control may listen; none: this machine's networks.
    std::function<QList<NetworkChoice::Address>()> remoteAddresses = nullptr;
    KeptBoardPlace *boardPlace = nullptr; // none: the board's place is kept for this run only
    // Where a running remote control keeps its key and phones; empty: nowhere.
    QString remoteKeepFile = {};
};

// The host's console: the question editor on "Vorbereiten", the board
// window's button or the play panel on "Spielen".
class MainWindow : public QMainWindow, public QuestionSetWindow, public BeamerWindowHost
{
    Q_OBJECT

public:
    static constexpr QSize designSize{1050, 628};
    static constexpr int updateCheckDelayMs = 1000;

    explicit MainWindow(const ConsoleServices &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Before the first show: the design size where `screen` has room for
    // it, else that room, with the smallest size shrunk to fit as well.
    void fitOnScreen(const QScreen *screen);

    // The change broadcast's refresh of both question lists.
    void QuestionsDataChanged() override;
    void showGameNames(const QString &gameName1, const QString &gameName2) override;
    void selectQuestion(qsizetype index) override;

    BeamerWindow *beamerWindow() const { return mbeamerWindow; }
    void setBeamerWindow(BeamerWindow *window) override;
    // Where the board window stood when it last closed.
    const BoardPlacement &boardPlacement() const { return mboardPlacement; }
    // After a round was put back: the board window where it stood, and the
    // play tab in front.
    void resumeShow();
    // While the host is asked whether a round left behind goes on: the board
    // window opened, blank, where it stood full screen on a screen other than
    // the console's. The projector shows the board instead of the desktop,
    // and the window is made and painted once before the answer, so the
    // round is on the projector as soon as the host says "Wiederherstellen".
    // False where the board would stand elsewhere (it then opens after).
    bool openBlankBoardWhileAsking();
    // "Neu beginnen": a board opened for the question goes again, and the
    // board state is as it was.
    void closeBoardOpenedWhileAsking();
    // The board the texts are fitted to: the open board window's, or the
    // standard 16:9 board.
    QSize boardSize() const;
    // Opens the pre-show check, or brings it to the front.
    TechnikCheck *openTechnikCheck();
    TechnikCheck *technikCheck() const;
    // "Fernbedienung…": opens its window and starts the remote if it is off.
    RemoteWindow *openRemote();
    RemoteWindow *remoteWindow() const;
    RemoteWindow *makeRemoteWindow();

    // The answer texts the board cuts at its present size.
    CutTexts &cutTexts() { return mcutTexts; }

    void updateUi();
    void updateAnswerCountLabel();
    void questionEditWindow(qint64 questionIndex);
    void questionDeleteWindow(qint64 questionIndex);
    void answerEditWindow(qint64 questionIndex, qint64 answerIndex);
    void answerDeleteWindow(qint64 questionIndex, qint64 answerIndex);
    void appUpdateCheck();
    void updateCheckUrlConnection_ContentReceived(int status, const QByteArray &body);

    // Import, export, cards and the survey: the File menu's question-set items.
    QuestionFileActions &fileActions() const { return *mfileActions; }

    // Handlers of the controls.
    void playOpenWindow_Action();
    void gameName1Field_TextChange();
    void gameName2Field_TextChange();
    void prepareQuestions_Change();
    void prepareQuestions_DoubleClick();
    bool prepareQuestions_DragReorderRows(int newPosition);
    void prepareQuestions_ConstructContextualMenu(QMenu &menu);
    void prepareQuestions_ContextualMenuAction(QAction *item);
    void prepareAnswer_DoubleClick();
    void prepareAnswer_ConstructContextualMenu(QMenu &menu);
    void prepareAnswer_ContextualMenuAction(QAction *item);
    void questionAddButton_Action();
    void questionEditButton_Action();
    void questionDeleteButton_Action();
    void answerAddButton_Action();
    void answerEditButton_Action();
    void answerDeleteButton_Action();

    // Above the tabs while changes are not being stored: why, and where.
    SaveWarningBar *saveWarningBar;
    QTabWidget *mainPanel;
    QLabel *questionLabel;
    TWListbox *prepareQuestions;
    QPushButton *questionDeleteButton;
    QPushButton *questionEditButton;
    QPushButton *questionAddButton;
    QLabel *answerLabel;
    TWListbox *prepareAnswer;
    QPushButton *answerDeleteButton;
    QPushButton *answerEditButton;
    QPushButton *answerAddButton;
    QPushButton *surveyButton;
    QLabel *answerAmountCountDescriptionLabel;
    QLabel *answerAmountCountLabel;
    QLabel *gameNameLabel;
    QLineEdit *gameName1Field;
    QLineEdit *gameName2Field;
    QPushButton *playOpenWindow;
    QLabel *playHintLabel; // one line while no board window is open
    QPushButton *technikCheckButton;
    QPushButton *remoteButton;
    QLabel *remoteStatusLabel; // "Fernbedienung: 2 Telefone" while the remote is on
    QLabel *boardPlaceLabel;   // while the board stands away from its screen
    playControl *playControl1;
    QLabel *keyLegendLabel; // the keys of a round, while "Spielen" shows
    UpdateCheck *updateCheckUrlConnection = nullptr;

signals:
    // The host closed the console, and every other window with it: the
    // program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Layout();
    void createControls();
    void createPrepareTab();
    void createPlayTab();
    QPushButton *addButton(const char *name, const QString &text, const QRect &rect, QWidget *tab);
    QLabel *addLabel(const char *name, const QString &text, const QRect &rect, int edges, bool bold,
                     int pointSize = 0);
    void connectHandlers();
    void Event_Open();
    void updateKeyLegend();
    // Where a control of a tab stands, given in the window's coordinates.
    void placeInWindow(QWidget *widget, const QRect &windowRect);
    void showContextMenu(TWListbox *list, const QPoint &position,
                         void (MainWindow::*construct)(QMenu &),
                         void (MainWindow::*action)(QAction *));
    void runByTag(QAction *item, void (MainWindow::*edit)(), void (MainWindow::*remove)());
    QuestionPtr selectedQuestion() const;

    ConsoleServices mservices;
    void boardSizeChanged();
    void showCutTexts();
    void keepBoardPlace();
    void showBoardPlace();

    QuestionFileActions *mfileActions;
    QPointer<BeamerWindow> mbeamerWindow;
    BoardPlacement mboardPlacement;
    std::optional<qint64> mboardModeBeforeAsking; // set while a board is open for the question
    CutTexts mcutTexts;
    QPointer<TechnikCheck> mtechnikCheck;
    QPointer<RemoteWindow> mremoteWindow;
    QWidget *mprepareTab;
    QWidget *mplayTab;
    Anchors manchors{designSize};
    QuestionPtr manswerQuestion; // whose answers prepareAnswer shows
    bool mlayingOut = false;
};
