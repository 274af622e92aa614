/*
 * Backs a table view of grouped survey answers and turns the top groups into a board question.
 * Every edit (merge, rename, ignore) builds the full new group list and pushes a SurveyStep; the
 * step's redo and undo hand whole lists to replaceGroups(), which sorts them and either refreshes
 * cells or resets the model. When answers change, updateAnswers() regroups them and rehome() fits
 * them into the current groups and into every stored undo snapshot, so undoing keeps merges and
 * captions but shows the latest counts.
 */
#include "SurveyModel.h"

#include "questions/IncomingText.h"
#include "questions/QuestionRules.h"

#include <QFont>
#include <QPalette>
#include <QUndoCommand>

#include <limits>

using namespace Qt::Literals::StringLiterals;

// One change of the groups, kept whole before and after: groups are few, and
// undo then restores exactly what the host saw.
class SurveyStep : public QUndoCommand
{
public:
    // mbefore is taken from the model when the step is made, so it must be made before the change
    // it records; QUndoStack::push then calls redo(), which applies mafter.
    SurveyStep(SurveyModel &model, const QString &text, QList<SurveyGroup> after)
        : QUndoCommand(text), mmodel(model), mbefore(model.mgroups), mafter(std::move(after))
    {}
    void redo() override { mmodel.replaceGroups(mafter); }
    // Both snapshots are refitted to the same fresh answers, so undo and redo change only the
    // grouping, not the counts.
    void rehome(const QList<SurveyGroup> &fresh)
    {
        mbefore = mmodel.rehome(mbefore, fresh);
        mafter = mmodel.rehome(mafter, fresh);
    }
    void undo() override { mmodel.replaceGroups(mbefore); }

private:
    SurveyModel &mmodel;
    QList<SurveyGroup> mbefore;
    QList<SurveyGroup> mafter;
};

SurveyModel::SurveyModel(const QStringList &answers, QObject *parent)
    : SurveyModel(SurveyTally::group(answers), parent)
{}

SurveyModel::SurveyModel(QList<SurveyGroup> groups, QObject *parent)
    : QAbstractTableModel(parent), mgroups(std::move(groups))
{
    // New ids start above every id present, so a group made later never shares an id with an
    // existing one.
    for (const SurveyGroup &g : std::as_const(mgroups))
        mnextId = std::max(mnextId, g.id + 1);
}

// Returns -1 when no group has that id.
int SurveyModel::rowOfId(int id) const
{
    for (qsizetype row = 0; row < mgroups.size(); ++row) {
        if (mgroups.at(row).id == id)
            return int(row);
    }
    return -1;
}

void SurveyModel::setScaleToHundred(bool on)
{
    if (on == mscaleToHundred)
        return;
    mscaleToHundred = on;
    // Only the board column depends on the scale.
    if (!mgroups.isEmpty())
        emit dataChanged(index(0, BoardColumn), index(rowCount() - 1, BoardColumn));
}

void SurveyModel::replaceGroups(const QList<SurveyGroup> &groups)
{
    QList<SurveyGroup> sorted = groups;
    SurveyTally::sort(sorted);
    const auto ids = [](const QList<SurveyGroup> &list) {
        QList<int> result;
        for (const SurveyGroup &g : list)
            result.append(g.id);
        return result;
    };
    // Compared after sorting, since the stored list is always kept sorted.
    if (ids(sorted) == ids(mgroups)) {
        // Same rows in the same order (a rename): a caption being edited in
        // a view is not torn down by a reset.
        mgroups = sorted;
        if (!mgroups.isEmpty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    mgroups = sorted;
    endResetModel();
}

void SurveyModel::push(const QString &text, QList<SurveyGroup> after)
{
    mundoStack.push(new SurveyStep(*this, text, std::move(after)));
}

bool SurveyModel::merge(const QList<int> &rows)
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // Duplicates go first, so {3, 1, 3} merges rows 1 and 3; fewer than two distinct rows or any
    // out-of-range row merges nothing.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.size() < 2 || sorted.constFirst() < 0 || sorted.constLast() >= mgroups.size())
        return false;
    QList<SurveyGroup> parts;
    QList<SurveyGroup> after;
    for (qsizetype row = 0; row < mgroups.size(); ++row) {
        if (sorted.contains(int(row)))
            parts.append(mgroups.at(row));
        else
            after.append(mgroups.at(row));
    }
    // The merged group goes at the end; replaceGroups() sorts it into place.
    after.append(SurveyTally::merge(parts));
    push(u"Zusammenfassen"_s, after);
    return true;
}

QList<SurveyGroup> SurveyModel::rehome(const QList<SurveyGroup> &groups,
                                       const QList<SurveyGroup> &fresh)
{
    // Which group each kind of answer belongs to now.
    QHash<QString, qsizetype> owner;
    // Groups keep their id, caption and ignored flag; only variants and firstSeen are rebuilt,
    // firstSeen starting at the int maximum so the first min() takes the fresh value.
    QList<SurveyGroup> result = groups;
    for (qsizetype i = 0; i < result.size(); ++i) {
        for (const SurveyVariant &v : std::as_const(result.at(i).variants))
            owner.insert(SurveyTally::groupKey(v.text), i);
        result[i].variants.clear();
        result[i].firstSeen = std::numeric_limits<int>::max();
    }
    for (const SurveyGroup &f : fresh) {
        // Every spelling of a fresh group has the same key.
        const QString key = SurveyTally::groupKey(f.variants.constFirst().text);
        const auto found = owner.constFind(key);
        if (found == owner.cend()) {
            SurveyGroup g = f;
            // mnewIds remembers the id given to each new key, so the live groups and every undo
            // snapshot give the same new answer the same id instead of each rehome() call taking
            // another from mnextId.
            const auto known = mnewIds.constFind(key);
            g.id = known != mnewIds.cend() ? *known : mnextId++;
            mnewIds.insert(key, g.id);
            owner.insert(key, result.size());
            result.append(g);
            continue;
        }
        SurveyGroup &g = result[*found];
        // Fresh answers whose key belongs to an existing group join it, even when that group came
        // from a merge.
        g.variants += f.variants;
        g.firstSeen = std::min(g.firstSeen, f.firstSeen);
    }
    // A group whose answers were all changed by their guests is gone.
    result.removeIf([](const SurveyGroup &g) { return g.variants.isEmpty(); });
    for (SurveyGroup &g : result) {
        // Most frequent spelling first; the stable sort keeps the fresh order among equal counts.
        std::stable_sort(
            g.variants.begin(), g.variants.end(),
            [](const SurveyVariant &a, const SurveyVariant &b) { return a.count > b.count; });
    }
    SurveyTally::sort(result);
    return result;
}

void SurveyModel::updateAnswers(const QStringList &answers)
{
    const QList<SurveyGroup> fresh = SurveyTally::group(answers);
    // Snapshots are refitted before the live groups, so a later undo restores groupings that
    // already hold the new answers.
    for (int i = 0; i < mundoStack.count(); ++i) {
        // The stack hands its steps out read-only; they are all ours.
        auto *step = static_cast<SurveyStep *>(const_cast<QUndoCommand *>(mundoStack.command(i)));
        step->rehome(fresh);
    }
    replaceGroups(rehome(mgroups, fresh));
}

bool SurveyModel::rename(int row, const QString &caption)
{
    const QString tidy = IncomingText::caption(caption).simplified();
    // Rejects out-of-range rows, captions empty after cleaning and unchanged captions, so no empty
    // undo step is pushed.
    if (row < 0 || row >= mgroups.size() || tidy.isEmpty() || tidy == mgroups.at(row).caption)
        return false;
    QList<SurveyGroup> after = mgroups;
    after[row].caption = tidy;
    push(u"Umbenennen"_s, after);
    return true;
}

bool SurveyModel::setIgnored(const QList<int> &rows, bool ignored)
{
    QList<SurveyGroup> after = mgroups;
    bool changed = false;
    for (int row : rows) {
        // Rows out of range or already in the wanted state are skipped; all changed rows go into
        // one undo step.
        if (row >= 0 && row < after.size() && after.at(row).ignored != ignored) {
            after[row].ignored = ignored;
            changed = true;
        }
    }
    if (changed)
        push(ignored ? u"Ignorieren"_s : u"Wieder zählen"_s, after);
    return changed;
}

int SurveyModel::countedTotal() const
{
    return SurveyTally::countedTotal(mgroups);
}

bool SurveyModel::isOnBoard(int row) const
{
    // Only the first SurveyTally::boardAnswers rows can reach the board, and none that is ignored;
    // row must be valid.
    return row < SurveyTally::boardAnswers && !mgroups.at(row).ignored;
}

QList<std::pair<QString, int>> SurveyModel::boardAnswers() const
{
    QList<std::pair<QString, int>> answers;
    const int total = countedTotal();
    // Stops at the first row that is not on the board, so later rows are not listed even below the
    // limit.
    for (int row = 0; row < mgroups.size() && isOnBoard(row); ++row) {
        const SurveyGroup &g = mgroups.at(row);
        answers.append({g.caption, SurveyTally::boardAmount(g, total, mscaleToHundred)});
    }
    return answers;
}

int SurveyModel::boardTotal() const
{
    int sum = 0;
    for (const auto &answer : boardAnswers())
        sum += answer.second;
    return sum;
}

QuestionPtr SurveyModel::makeQuestion(const QString &caption, qint64 pointModifier,
                                      QString *problem) const
{
    // Reports the reason through problem when one is given and yields a null question.
    const auto fail = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return QuestionPtr();
    };
    const QString clean = IncomingText::caption(caption);
    // The question text is checked before the answers, and the first bad answer ends the build
    // with its reason.
    if (QString p = QuestionRules::questionProblem(clean, pointModifier); !p.isEmpty())
        return fail(p);
    const auto answers = boardAnswers();
    if (answers.isEmpty())
        return fail(u"Es gibt noch keine gezählte Antwort."_s);
    auto question = std::make_shared<Question>();
    question->setCaption(clean);
    question->setPointModifier(pointModifier);
    for (const auto &[text, amount] : answers) {
        if (QString p = QuestionRules::answerProblem(text, amount); !p.isEmpty())
            return fail(p);
        question->answer(text, amount);
    }
    question->sortAnswers();
    return question;
}

int SurveyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mgroups.size());
}

int SurveyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SurveyModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SurveyGroup &g = mgroups.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case CaptionColumn:
            return g.caption;
        case CountColumn:
            return QString::number(g.count());
        case BoardColumn:
            if (g.ignored)
                return u"ignoriert"_s;
            // The amount depends on the total over all groups, so one change can alter every row's
            // board column.
            return QString::number(SurveyTally::boardAmount(g, countedTotal(), mscaleToHundred));
        case VariantsColumn: {
            QStringList parts;
            // Each spelling with its count, e.g. "Apfel (3), apfel (1)".
            for (const SurveyVariant &v : g.variants)
                parts.append(v.text + u" ("_s + QString::number(v.count) + u')');
            return parts.join(u", "_s);
        }
        }
        break;
    case Qt::EditRole:
        if (index.column() == CaptionColumn)
            return g.caption;
        break;
    case Qt::FontRole:
        // The answers that go to the board stand out.
        if (isOnBoard(index.row())) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        break;
    case Qt::ForegroundRole:
        if (g.ignored)
            return QPalette().color(QPalette::Disabled, QPalette::Text);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == CountColumn || index.column() == BoardColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant SurveyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CaptionColumn:
        return u"Antwort"_s;
    case CountColumn:
        return u"Anzahl"_s;
    case BoardColumn:
        return u"Auf der Tafel"_s;
    case VariantsColumn:
        return u"Schreibweisen"_s;
    }
    return {};
}

Qt::ItemFlags SurveyModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only captions are editable; setData() routes edits through rename(), so each becomes an undo
    // step.
    if (index.isValid() && index.column() == CaptionColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool SurveyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != CaptionColumn ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    return rename(index.row(), value.toString());
}
