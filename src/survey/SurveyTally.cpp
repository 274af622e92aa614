/*
 * Turns the guests' raw answers into counted groups and into the numbers that go to the board.
 * group() builds each answer's key once (composed Unicode, collapsed spaces, trailing marks cut,
 * case-folded, "ß" as "ss") and gathers the exact spellings under that key through a hash. It then
 * captions each group with its most frequent spelling and sorts the list. merge() and sort() work
 * on lists that are already grouped. countedTotal(), scaledToHundred() and boardAmount() derive
 * the board numbers and leave ignored groups out.
 */
#include "SurveyTally.h"

#include <QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

int SurveyGroup::count() const
{
    // Summed again on every call, so it always matches the variants after a merge; sort() calls it
    // for each comparison.
    int sum = 0;
    for (const SurveyVariant &v : variants)
        sum += v.count;
    return sum;
}

namespace SurveyTally {

namespace {
bool isSentenceMark(QChar c)
{
    static const QString marks = u".,;:!?\u2026\u203C\u2047\u2048\u2049\u00A1\u00BF"_s;
    return marks.contains(c);
}

// The spelling as written, without the differences nobody sees.
QString written(const QString &answer)
{
    // NFC makes a composed and a decomposed umlaut equal; simplified() trims the ends and turns
    // each run of inner whitespace into one space.
    return answer.normalized(QString::NormalizationForm_C).simplified();
}

QString withoutTrailingMarks(QString text)
{
    // Marks and spaces are cut one character at a time from the end, so "Torte ?!" becomes
    // "Torte", and an answer made only of marks and spaces ends up empty.
    while (!text.isEmpty() && (isSentenceMark(text.back()) || text.back().isSpace()))
        text.chop(1);
    return text;
}

void sortVariants(QList<SurveyVariant> &variants)
{
    std::stable_sort(
        variants.begin(), variants.end(),
        [](const SurveyVariant &a, const SurveyVariant &b) { return a.count > b.count; });
}
// The spelling most guests used, sentence marks aside ("Torte!" is "Torte");
// the first of equally frequent ones.
QString mostFrequentSpelling(const QList<SurveyVariant> &variants)
{
    // Spellings that differ only in trailing marks are added up: "Torte!" 3 and "Torte" 2 give
    // "Torte" 5, which beats "torte" 4.
    QList<SurveyVariant> spellings;
    for (const SurveyVariant &v : variants) {
        const QString text = withoutTrailingMarks(v.text);
        auto same = std::find_if(spellings.begin(), spellings.end(),
                                 [&](const SurveyVariant &x) { return x.text == text; });
        if (same == spellings.end())
            spellings.append({text, v.count});
        else
            same->count += v.count;
    }
    // The variants arrive already sorted by count, and the sort is stable, so the first of equally
    // frequent spellings stays in front.
    sortVariants(spellings);
    // Needs at least one variant; group() and merge() never produce a group without one.
    return spellings.constFirst().text;
}
} // namespace

QString tidy(const QString &answer)
{
    return withoutTrailingMarks(written(answer));
}

QString groupKey(const QString &answer)
{
    return tidy(answer).toCaseFolded().replace(u'\u00DF', u"ss"_s);
}

QList<SurveyGroup> group(const QStringList &answers)
{
    QList<SurveyGroup> groups;
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        // The key as groupKey() makes it, from the spelling made once.
        const QString text = written(answers.at(i));
        // Must stay in step with groupKey(). The untidied text is kept as the variant, so "Torte!"
        // and "Torte" remain separate spellings within one group.
        const QString key = withoutTrailingMarks(text).toCaseFolded().replace(u'\u00DF', u"ss"_s);
        // Skipped answers still advance i, so firstSeen is the position in the raw list.
        if (key.isEmpty())
            continue;
        auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            SurveyGroup g;
            // The id is the order in which the group was created, fixed before sorting.
            g.id = int(groups.size());
            g.firstSeen = int(i);
            // The hash stores an index into groups; this stays valid because groups only grows
            // until the sort after the loop.
            found = byKey.insert(key, groups.size());
            groups.append(g);
        }
        // Spellings are compared exactly, so case differences stay separate variants within the
        // one group.
        QList<SurveyVariant> &variants = groups[*found].variants;
        auto v = std::find_if(variants.begin(), variants.end(),
                              [&](const SurveyVariant &x) { return x.text == text; });
        if (v == variants.end())
            variants.append({text, 1});
        else
            ++v->count;
    }
    for (SurveyGroup &g : groups) {
        sortVariants(g.variants);
        g.caption = mostFrequentSpelling(g.variants);
    }
    sort(groups);
    return groups;
}

void sort(QList<SurveyGroup> &groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const SurveyGroup &a, const SurveyGroup &b) {
        // Ignored groups go last; every group from group() starts out counted.
        if (a.ignored != b.ignored)
            return !a.ignored;
        if (a.count() != b.count())
            return a.count() > b.count();
        return a.firstSeen < b.firstSeen;
    });
}

SurveyGroup merge(const QList<SurveyGroup> &groups)
{
    if (groups.isEmpty())
        return {};
    // The comparison is strictly greater, so the first of equally large groups keeps its id and
    // caption.
    const SurveyGroup *largest = &groups.constFirst();
    for (const SurveyGroup &g : groups) {
        if (g.count() > largest->count())
            largest = &g;
    }
    SurveyGroup merged;
    merged.id = largest->id;
    merged.caption = largest->caption;
    merged.firstSeen = largest->firstSeen;
    // Starts as true and is ANDed with each input, so the result is ignored only if every group
    // was.
    merged.ignored = true;
    for (const SurveyGroup &g : groups) {
        // The earliest position wins, so among equal counts the merged group sorts where its
        // oldest answer came in.
        merged.firstSeen = std::min(merged.firstSeen, g.firstSeen);
        merged.ignored = merged.ignored && g.ignored;
        for (const SurveyVariant &v : g.variants) {
            auto same = std::find_if(merged.variants.begin(), merged.variants.end(),
                                     [&](const SurveyVariant &x) { return x.text == v.text; });
            if (same == merged.variants.end())
                merged.variants.append(v);
            else
                same->count += v.count;
        }
    }
    // Spellings added from several groups are not in count order until this sort; the caption is
    // not recomputed.
    sortVariants(merged.variants);
    return merged;
}

int countedTotal(const QList<SurveyGroup> &groups)
{
    int total = 0;
    for (const SurveyGroup &g : groups) {
        if (!g.ignored)
            total += g.count();
    }
    return total;
}

int scaledToHundred(int count, int total)
{
    // A total of zero or less gives 0 instead of a division by zero.
    if (total <= 0)
        return 0;
    // count * 100 / total, rounded half up, in integers so that no share
    // lands on the wrong side of .5 by a rounding error.
    const qint64 twice = 200 * qint64(count) + total;
    // 1 of 8 people: (200 + 8) / 16 = 13, so 12.5 rounds up; 1 of 3: 203 / 6 = 33.
    return int(twice / (2 * qint64(total)));
}

int boardAmount(const SurveyGroup &group, int countedTotal, bool scaleToHundred)
{
    if (group.ignored)
        return 0;
    // countedTotal must come from the same list the group belongs to.
    const int amount =
        scaleToHundred ? scaledToHundred(group.count(), countedTotal) : group.count();
    // A share that rounds to 0 (1 of 300: 500 / 600 = 0) is raised to the rules' minimum.
    return std::clamp(amount, int(QuestionRules::minAmount), int(QuestionRules::maxAmount));
}

} // namespace SurveyTally
