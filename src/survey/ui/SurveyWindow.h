#pragma once

#include "survey/SurveyForm.h"
#include "survey/SurveyTally.h"

#include <QPointer>
#include <QWidget>

class App;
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
    // Counts a survey into questions for `set`.
    explicit SurveyWindow(App &set, QWidget *parent = nullptr);
    ~SurveyWindow() override;

    // Where a question taken over is selected.
    QPointer<QObject> mainWindow; // a QuestionSetWindow

    // Adds the survey questions in a form's CSV export and shows the first
    // of them; a file that cannot be used is reported and changes nothing.
    // The file is read and counted away from the user-interface thread, so
    // this returns at once: true when reading began, false while another
    // file is still being read (the request is ignored). csvFileLoaded()
    // tells the outcome, after any message to the host.
    bool loadCsvFile(const QString &path);
    bool isLoading() const { return mloading; }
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

signals:
    // A file asked for by loadCsvFile() is done with: `added` is false when
    // it added nothing (the host was told why).
    void csvFileLoaded(bool added);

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
        QStringList shortened; // texts of the file too long, as shortened
    };

    struct FileRead;
    // The questions with their groups counted already, or counted here.
    void addQuestions(const QList<SurveyQuestion> &questions,
                      const QList<QList<SurveyGroup>> &groups = {});
    bool takeFileRead(const FileRead &file);
    void tellAfterReading(const QString &text);
    void storeFields();
    void updateControls();
    QList<int> selectedRows() const;
    // Selects the groups with these ids again after the rows were rebuilt.
    void selectIds(const QList<int> &ids);

    App &mset;
    QList<Entry> mentries;
    QString mloadNotice;
    qsizetype mcurrent = -1;
    bool mloading = false;
    QUndoGroup *mundoGroup;
};
