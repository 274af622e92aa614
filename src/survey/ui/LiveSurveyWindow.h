#pragma once

#include "survey/LiveSurvey.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class BeamerControlHolder;
class GuestServer;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;
class QUndoGroup;
class SurveyModel;
struct BoardInvitation;

// "Live-Umfrage": the guests answer the survey on their phones while the
// host watches the answers come in and groups them as "Umfrage auswerten…"
// does. The guests' page has a door of its own (GuestServer); the board can
// show the invitation with its QR code.
class LiveSurveyWindow : public QWidget
{
    Q_OBJECT

public:
    // Questions are offered from `setQuestions`; the survey's files go to
    // `dataFolder`; `holder` is the board the invitation goes to.
    LiveSurveyWindow(const QString &dataFolder, BeamerControlHolder *holder,
                     const QStringList &setQuestions, QWidget *parent = nullptr);
    ~LiveSurveyWindow() override;

    // Starts taking answers to `questions` on `address` (port 0: any free
    // one). False, after telling the host why, when it cannot.
    bool startSurvey(const QStringList &questions, const QHostAddress &address, quint16 port = 0);
    // Goes on with the survey an earlier run left open.
    bool resumeSurvey(LiveSurveyData::Leftover leftover, const QHostAddress &address,
                      quint16 port = 0);

    LiveSurvey *survey() const { return msurvey.get(); }
    GuestServer *server() const { return mserver; }
    // The groups of question `index` as the host works on them.
    SurveyModel *model(int index) const { return mmodels.value(index); }
    void showQuestion(int index);
    // Brings the window's numbers and groups up to the answers now.
    void refresh();

    // The texts of the questions ticked or typed, in the list's order.
    QStringList chosenQuestions() const;

    void startButton_Action();
    void addQuestionButton_Action();
    void beamerButton_Action();
    void endButton_Action();
    void mergeButton_Action();
    void ignoreButton_Action();

    QListWidget *setQuestionsList;
    QLineEdit *ownQuestionField;
    QPushButton *addQuestionButton;
    QComboBox *addressBox;
    QPushButton *startButton;
    QLabel *setupHintLabel;

    QLabel *addressLabel;
    QLabel *phonesLabel;
    QListWidget *liveQuestionsList;
    QTableView *groupsView;
    QPushButton *mergeButton;
    QPushButton *ignoreButton;
    QPushButton *undoButton;
    QPushButton *beamerButton;
    QPushButton *endButton;

signals:
    // "Umfrage beenden": every answer is on disk in this file.
    void ended(const QString &csvPath);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool listen(const QHostAddress &address, quint16 port);
    void begin();
    void updateInvitation();
    QList<int> selectedRows() const;

    QString mdataFolder;
    BeamerControlHolder *mholder;
    std::unique_ptr<LiveSurvey> msurvey;
    GuestServer *mserver;
    QList<SurveyModel *> mmodels;
    QStackedWidget *mpages;
    QUndoGroup *mundoGroup;
    QTimer mrefresh;
    std::shared_ptr<BoardInvitation> minvitation;
    int mcurrent = -1;
};
