#pragma once

#include "survey/SurveyForm.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QUndoGroup;
class SurveyModel;

// "Umfrage auswerten…": the guests' raw answers are counted into groups, the
// host decides which mean the same, and each survey question becomes one
// question of the set. Nothing reaches the set before "Als Frage übernehmen".
class SurveyWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SurveyWindow(QWidget *parent = nullptr);
    ~SurveyWindow() override;

    // Where a question taken over is selected.
    QPointer<QObject> mainWindow; // a QuestionSetWindow

    // Adds the survey questions in a form's CSV export and shows the first
    // of them; a file that cannot be used is reported and changes nothing.
    bool loadCsvFile(const QString &path);
    // The questions waiting, and which one is shown (-1: none yet).
    qsizetype questionCount() const { return mentries.size(); }
    qsizetype currentQuestion() const { return mcurrent; }
    void showQuestion(qsizetype index);
    SurveyModel *currentModel() const;
    // True while counted answers or pasted text would be lost by closing.
    bool hasWork() const;

    void countButton_Action();
    void loadCsvButton_Action();
    void previousButton_Action();
    void nextButton_Action();
    void mergeButton_Action();
    void renameButton_Action();
    void ignoreButton_Action();
    void takeOverButton_Action();

    QLineEdit *questionTextField;
    QSpinBox *pointModifierBox;
    QPushButton *previousButton;
    QLabel *stepLabel;
    QPushButton *nextButton;
    QPlainTextEdit *answersTextField;
    QPushButton *countButton;
    QPushButton *loadCsvButton;
    QTableView *groupsView;
    QPushButton *mergeButton;
    QPushButton *renameButton;
    QPushButton *ignoreButton;
    QPushButton *undoButton;
    QCheckBox *scaleCheckBox;
    QLabel *totalsLabel;
    // What the host should know about the numbers and the last file loaded.
    QLabel *hintLabel;
    QPushButton *takeOverButton;
    QPushButton *closeButton;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Entry
    {
        QString text;
        int pointModifier = 1;
        SurveyModel *model = nullptr;
        bool taken = false;
        // As read, to know a question when the same file is loaded again.
        QString readText;
        QStringList answers;
    };

    void addQuestions(const QList<SurveyQuestion> &questions);
    void storeFields();
    void updateControls();
    QList<int> selectedRows() const;
    // Selects the groups with these ids again after the rows were rebuilt.
    void selectIds(const QList<int> &ids);

    QList<Entry> mentries;
    QString mloadNotice;
    qsizetype mcurrent = -1;
    QUndoGroup *mundoGroup;
};
