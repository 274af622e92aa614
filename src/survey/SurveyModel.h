#pragma once

#include "SurveyTally.h"
#include "questions/Question.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QUndoStack>

class App;

// The groups of one survey question as the host works on them: merging,
// renaming and ignoring go through the model's undo stack, and the numbers
// follow the choice between real counts and "Auf 100 Leute hochrechnen".
// Rows are groups in the tally's order; ignored groups stand last.
class SurveyModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CaptionColumn, CountColumn, BoardColumn, VariantsColumn, ColumnCount };

    explicit SurveyModel(const QStringList &answers, QObject *parent = nullptr);
    // The groups counted already (SurveyTally::group), as a reading away from
    // the user-interface thread delivers them.
    explicit SurveyModel(QList<SurveyGroup> groups, QObject *parent = nullptr);

    QUndoStack *undoStack() { return &mundoStack; }
    const QList<SurveyGroup> &groups() const { return mgroups; }
    int rowOfId(int id) const;

    bool scaleToHundred() const { return mscaleToHundred; }
    void setScaleToHundred(bool on);

    // Each is one step of the undo stack; false when nothing changed.
    // Merging needs two rows or more; a caption must not be empty.
    bool merge(const QList<int> &rows);
    // The answers as they stand now, while the guests still answer: the
    // host's merges, renames and ignored groups hold for the answers they
    // covered, in every step that can be undone; an answer of a new kind
    // is a group of its own. Not a step of its own.
    void updateAnswers(const QStringList &answers);
    bool rename(int row, const QString &caption);
    bool setIgnored(const QList<int> &rows, bool ignored);

    // People with a counted answer, and the sum of the numbers on the board.
    int countedTotal() const;
    int boardTotal() const;
    // The largest counted groups, at most five: caption and number of people.
    QList<std::pair<QString, int>> boardAnswers() const;

    // A new question of the answers on the board, or none with the message
    // for the host when the question or an answer breaks the set's rules.
    QuestionPtr makeQuestion(const QString &caption, qint64 pointModifier, QString *problem) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    friend class SurveyStep;
    void replaceGroups(const QList<SurveyGroup> &groups);
    void push(const QString &text, QList<SurveyGroup> after);
    bool isOnBoard(int row) const;

    QList<SurveyGroup> rehome(const QList<SurveyGroup> &groups, const QList<SurveyGroup> &fresh);

    QList<SurveyGroup> mgroups;
    QUndoStack mundoStack;
    // The id each kind of answer got when it first came in as a group of its
    // own, so that every step of the stack gives it the same.
    QHash<QString, int> mnewIds;
    int mnextId = 0;
    bool mscaleToHundred = false;
};
