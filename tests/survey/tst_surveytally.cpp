// Counting the guests' answers: grouping, the numbers for the board, and the
// host's decisions on the model with undo.
#include "survey/SurveyModel.h"
#include "survey/SurveyTally.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// "caption=count" per group, in the listed order; ignored groups end in "!".
QStringList summary(const QList<SurveyGroup> &groups)
{
    QStringList lines;
    for (const SurveyGroup &g : groups)
        lines.append(g.caption + u'=' + QString::number(g.count()) + (g.ignored ? u"!"_s : u""_s));
    return lines;
}

QStringList answers(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *t : texts)
        list.append(QString::fromUtf16(t));
    return list;
}

QStringList repeated(const QString &answer, int times)
{
    // The qsizetype cast selects QList's count-and-value constructor, which gives times copies of
    // answer.
    return QStringList(qsizetype(times), answer);
}
} // namespace

class tst_SurveyTally : public QObject
{
    Q_OBJECT

private slots:
    void grouping_data()
    {
        QTest::addColumn<QStringList>("raw");
        QTest::addColumn<QStringList>("expected");
        // Case and outer or repeated spaces are ignored, but a space that splits a word is kept.
        // "Tor   te" and "Tor te" form a second group of 2 beside Torte=3.
        QTest::newRow("case and spaces")
            << answers({u"Torte", u"torte ", u"  TORTE", u"Tor   te", u"Tor te"})
            << QStringList{u"Torte=3"_s, u"Tor te=2"_s};
        // A non-breaking space and a tab count as an ordinary space, so those two join as
        // "Hochzeits torte". The spelling without a space stays apart.
        QTest::newRow("non-breaking and tab spaces")
            << answers({u"Hochzeits\u00A0torte", u"Hochzeits\ttorte", u"Hochzeitstorte"})
            << QStringList{u"Hochzeits torte=2"_s, u"Hochzeitstorte=1"_s};
        // Only punctuation at the end is stripped, a spaced ellipsis included. An answer with a
        // dot inside it keeps the dot and stays its own group.
        QTest::newRow("trailing punctuation, not inside")
            << answers({u"Kuchen!", u"Kuchen", u"kuchen.", u"Kuchen?!", u"Kuchen …", u"Dr. Oetker"})
            << QStringList{u"Kuchen=5"_s, u"Dr. Oetker=1"_s};
        // A closing bracket at the end is not treated as trailing punctuation.
        QTest::newRow("brackets stay") << answers({u"Eis (Vanille)", u"Eis (Vanille)", u"Eis"})
                                       << QStringList{u"Eis (Vanille)=2"_s, u"Eis=1"_s};
        // ß, ss and capital ẞ match in any case, so all five spellings form one group captioned
        // "Straße".
        QTest::newRow("sharp s") << answers(
                                        {u"Straße", u"STRASSE", u"Strasse", u"straße", u"STRAẞE"})
                                 << QStringList{u"Straße=5"_s};
        // The decomposed o followed by a combining diaeresis groups with the composed ö.
        QTest::newRow("composed and decomposed umlauts")
            << answers({u"Brötchen", u"Bro\u0308tchen", u"BRÖTCHEN", u"Bro\u0308tchen"})
            << QStringList{u"Brötchen=4"_s};
        // An answer with nothing left after spaces and punctuation are stripped is dropped instead
        // of being counted as an empty group.
        QTest::newRow("empty answers are not counted")
            << answers({u"", u"   ", u"?", u"Sekt", u"\t", u"..."}) << QStringList{u"Sekt=1"_s};
        // Groups sort by count, largest first. Bier comes before Wein, and Sekt before Saft,
        // because each was answered first.
        QTest::newRow("largest first, equal counts in the guests' order")
            << answers({u"Bier", u"Wein", u"Wein", u"Sekt", u"Bier", u"Saft"})
            << QStringList{u"Bier=2"_s, u"Wein=2"_s, u"Sekt=1"_s, u"Saft=1"_s};
        // Four spellings clean to one group. The caption is "Torte", the form that both "Torte"
        // and "Torte!" reduce to.
        QTest::newRow("caption is the most frequent spelling")
            << answers({u"torte", u"Torte!", u"Torte", u"TORTE"}) << QStringList{u"Torte=4"_s};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void grouping()
    {
        QFETCH(QStringList, raw);
        QFETCH(QStringList, expected);
        const QList<SurveyGroup> groups = SurveyTally::group(raw);
        QCOMPARE(summary(groups), expected);
        // Whatever the raw input held, every caption must be in composed form, with no outer or
        // doubled white space.
        for (const SurveyGroup &g : groups) {
            QCOMPARE(g.caption, g.caption.normalized(QString::NormalizationForm_C));
            QCOMPARE(g.caption, g.caption.simplified());
        }
    }

    // Variants keep each distinct spelling with its count. "torte " loses only its trailing space,
    // the decomposed Brötchen is stored composed, and "Kuchen!" keeps its mark while the caption
    // drops it.
    void spellingsStayVisible()
    {
        const auto groups = SurveyTally::group(
            answers({u"Torte", u"torte ", u"Torte", u"Bro\u0308tchen", u"Kuchen!"}));
        QCOMPARE(groups.size(), 3);
        const QList<SurveyVariant> &torte = groups.at(0).variants;
        QCOMPARE(torte.size(), 2);
        QCOMPARE(torte.at(0).text, u"Torte"_s);
        QCOMPARE(torte.at(0).count, 2);
        QCOMPARE(torte.at(1).text, u"torte"_s);
        QCOMPARE(groups.at(1).variants.at(0).text, u"Brötchen"_s); // composed
        QCOMPARE(groups.at(2).variants.at(0).text, u"Kuchen!"_s);  // as written
        QCOMPARE(groups.at(2).caption, u"Kuchen"_s);
    }

    void scaledToHundred_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 10 << 40 << 25;
        // 1 of 8 is 12.5, which rounds up to 13.
        QTest::newRow("half rounds up") << 1 << 8 << 13;
        // 1 of 3 is 33.3, which rounds down to 33; 2 of 3 below is 66.7, which rounds to 67.
        QTest::newRow("just below half") << 1 << 3 << 33;
        QTest::newRow("just above half") << 2 << 3 << 67;
        QTest::newRow("everybody") << 38 << 38 << 100;
        // A total of zero gives 0 rather than a division by zero.
        QTest::newRow("nobody counted") << 5 << 0 << 0;
    }

    void scaledToHundred()
    {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(int, expected);
        QCOMPARE(SurveyTally::scaledToHundred(count, total), expected);
    }

    // The numbers of whole groups: ties equal, every number within 1 to 99,
    // shares near 100 in total.
    void boardAmounts_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<bool>("scale");
        QTest::addColumn<QList<int>>("expected");
        // 20, 12, 5 and 3 of 40 give 50, 30, 12.5→13 and 7.5→8, which sums to 101. Only boardTotal
        // is required to match that sum, not 100.
        QTest::newRow("40 guests scaled")
            << QList<int>{20, 12, 5, 3} << true << QList<int>{50, 30, 13, 8};
        // Tied groups get equal numbers even though 3 × 33 leaves 99.
        QTest::newRow("three-way tie") << QList<int>{13, 13, 13} << true << QList<int>{33, 33, 33};
        // 3 of 8 is 37.5 and 1 of 8 is 12.5; both round up, so each tie stays equal and the total
        // is 102.
        QTest::newRow("tie at the half")
            << QList<int>{3, 3, 1, 1} << true << QList<int>{38, 38, 13, 13};
        // 250 of 251 is 99.6 and is held at 99; 1 of 251 is 0.4, which would round to 0, and is
        // raised to 1.
        QTest::newRow("clamped to 1 and 99") << QList<int>{250, 1} << true << QList<int>{99, 1};
        QTest::newRow("real counts") << QList<int>{20, 12, 5} << false << QList<int>{20, 12, 5};
        // Unscaled counts are shown as they are, but 120 is still held at 99.
        QTest::newRow("real counts clamped") << QList<int>{120, 5} << false << QList<int>{99, 5};
    }

    void boardAmounts()
    {
        QFETCH(QList<int>, counts);
        QFETCH(bool, scale);
        QFETCH(QList<int>, expected);
        QStringList raw;
        for (qsizetype i = 0; i < counts.size(); ++i)
            raw += repeated(u"Antwort "_s + QChar(char16_t(u'A' + i)), counts.at(i));
        SurveyModel model(raw);
        model.setScaleToHundred(scale);
        QList<int> numbers;
        for (const auto &answer : model.boardAnswers())
            numbers.append(answer.second);
        QCOMPARE(numbers, expected);
        int sum = 0;
        for (int n : expected)
            sum += n;
        // boardTotal equals the sum of the numbers shown on the board, not the number of guests.
        QCOMPARE(model.boardTotal(), sum);
    }

    void onlyFiveGoToTheBoard()
    {
        QStringList raw;
        // Seven groups with 10 down to 4 answers: A has 10, B has 9, and so on to G with 4.
        for (int i = 0; i < 7; ++i)
            raw += repeated(u"Antwort "_s + QChar(char16_t(u'A' + i)), 10 - i);
        SurveyModel model(raw);
        model.setIgnored({1}, true); // "B" does not count
        const auto board = model.boardAnswers();
        QStringList captions;
        for (const auto &answer : board)
            captions.append(answer.first);
        // With B ignored, the board takes the next five counted groups, A and C to F. G is left
        // off the board.
        QCOMPARE(captions, (QStringList{u"Antwort A"_s, u"Antwort C"_s, u"Antwort D"_s,
                                        u"Antwort E"_s, u"Antwort F"_s}));
        QCOMPARE(model.countedTotal(), 10 + 8 + 7 + 6 + 5 + 4); // all but B, beyond the five
    }

    void mergeRenameIgnoreWithUndo()
    {
        SurveyModel model(answers({u"Torte", u"Torte", u"Torte", u"Kuchen", u"Kuchen",
                                   u"Hochzeitstorte", u"weiß nicht", u"weiß nicht", u"Sekt"}));
        // The tester checks every signal and index of the model for consistency while the steps
        // below move rows around.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Merge, rename and ignore each push one step. Calls that fail push none, which the count
        // of 3 below relies on.
        QUndoStack &undo = *model.undoStack();
        const QStringList start = summary(model.groups());
        QCOMPARE(start, (QStringList{u"Torte=3"_s, u"Kuchen=2"_s, u"weiß nicht=2"_s,
                                     u"Hochzeitstorte=1"_s, u"Sekt=1"_s}));

        // Merging keeps the largest group's caption and re-sorts.
        QVERIFY(model.merge({3, 1, 0}));
        // Rows 3, 1 and 0 were Hochzeitstorte, Kuchen and Torte; 1 + 2 + 3 gives Torte=6, with one
        // variant from each.
        QCOMPARE(summary(model.groups()),
                 (QStringList{u"Torte=6"_s, u"weiß nicht=2"_s, u"Sekt=1"_s}));
        QCOMPARE(model.groups().at(0).variants.size(), 3);
        QVERIFY(!model.merge({2}));     // one group is no merge
        QVERIFY(!model.merge({0, 17})); // a row that does not exist

        // Renaming through the view's editor, and through the button's call.
        QVERIFY(model.setData(model.index(0, SurveyModel::CaptionColumn), u" Torte  oder Kuchen "_s,
                              Qt::EditRole));
        // The edited caption is trimmed and its inner spaces are collapsed.
        QCOMPARE(model.groups().at(0).caption, u"Torte oder Kuchen"_s);
        QVERIFY(!model.rename(0, u"   "_s)); // never an empty caption
        // Only the caption column is editable; the count cannot be set by hand.
        QVERIFY(!model.setData(model.index(0, SurveyModel::CountColumn), u"7"_s, Qt::EditRole));

        // Ignoring moves the group last and out of the count.
        QVERIFY(model.setIgnored({1}, true));
        QCOMPARE(summary(model.groups()),
                 (QStringList{u"Torte oder Kuchen=6"_s, u"Sekt=1"_s, u"weiß nicht=2!"_s}));
        // 6 + 1; the two ignored answers are not counted.
        QCOMPARE(model.countedTotal(), 7);
        QCOMPARE(model.index(2, SurveyModel::BoardColumn).data().toString(), u"ignoriert"_s);
        QVERIFY(!model.setIgnored({2}, true)); // already ignored: no step

        // The three steps are merge, rename and ignore; the failed calls above added none.
        QCOMPARE(undo.count(), 3);
        // Undo runs newest first, so the ignore goes first and the total is back to 9.
        undo.undo();
        QCOMPARE(model.groups().at(0).caption, u"Torte oder Kuchen"_s);
        QCOMPARE(model.countedTotal(), 9);
        undo.undo();
        QCOMPARE(model.groups().at(0).caption, u"Torte"_s);
        // Undoing the merge brings back all five groups, each with its single variant.
        undo.undo();
        QCOMPARE(summary(model.groups()), start);
        QCOMPARE(model.groups().at(0).variants.size(), 1);
        // Redo applies the three steps again in the order they were made.
        undo.redo();
        undo.redo();
        undo.redo();
        QCOMPARE(summary(model.groups()),
                 (QStringList{u"Torte oder Kuchen=6"_s, u"Sekt=1"_s, u"weiß nicht=2!"_s}));
    }

    void mergingIgnoredGroups()
    {
        SurveyModel model(answers({u"weiß nicht", u"keine Ahnung", u"keine Ahnung", u"Sekt"}));
        QCOMPARE(summary(model.groups()),
                 (QStringList{u"keine Ahnung=2"_s, u"weiß nicht=1"_s, u"Sekt=1"_s}));
        // Both ignored groups move to the end and keep their order by count.
        QVERIFY(model.setIgnored({0, 1}, true));
        QCOMPARE(summary(model.groups()),
                 (QStringList{u"Sekt=1"_s, u"keine Ahnung=2!"_s, u"weiß nicht=1!"_s}));
        // Merging only ignored groups gives an ignored group.
        QVERIFY(model.merge({1, 2}));
        QCOMPARE(summary(model.groups()), (QStringList{u"Sekt=1"_s, u"keine Ahnung=3!"_s}));
        // Row 0 is Sekt and row 1 is the ignored "keine Ahnung"=3. The result takes the larger
        // group's caption, counts 4, and is no longer ignored.
        QVERIFY(model.merge({0, 1})); // with a counted group it counts
        QCOMPARE(summary(model.groups()), (QStringList{u"keine Ahnung=4"_s}));
    }

    void scalingChangesOnlyTheBoardColumn()
    {
        SurveyModel model(repeated(u"Torte"_s, 3) + repeated(u"Sekt"_s, 1));
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Switching the scale emits exactly one dataChanged, and only for the board column; the
        // counts stay as they were.
        model.setScaleToHundred(true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().column(), int(SurveyModel::BoardColumn));
        // 3 of 4 answers scale to 75.
        QCOMPARE(model.index(0, SurveyModel::BoardColumn).data().toString(), u"75"_s);
        QCOMPARE(model.index(0, SurveyModel::CountColumn).data().toString(), u"3"_s);
        QCOMPARE(model.undoStack()->count(), 0); // a view of the numbers, not a decision
    }

    void makeQuestion_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<QStringList>("raw");
        QTest::addColumn<QString>("problem");
        // multiplier becomes the point modifier. Any problem is written to the out parameter, and
        // then no question is returned.
        QTest::newRow("fine") << u"das man auf einer Hochzeit isst"_s << 2
                              << answers({u"Torte", u"Torte", u"Sekt"}) << QString();
        QTest::newRow("no question text")
            << u"  "_s << 1 << answers({u"Torte"}) << u"Die Frage darf nicht leer sein."_s;
        QTest::newRow("multiplier") << u"Frage"_s << 4 << answers({u"Torte"})
                                    << u"Der Punkte-Multiplikator muss zwischen 1 und 3 liegen."_s;
        // Empty and punctuation-only answers leave no counted group, so no question can be made.
        QTest::newRow("no counted answer")
            << u"Frage"_s << 1 << answers({u"", u"?"}) << u"Es gibt noch keine gezählte Antwort."_s;
    }

    void makeQuestion()
    {
        QFETCH(QString, caption);
        QFETCH(int, multiplier);
        QFETCH(QStringList, raw);
        QFETCH(QString, problem);
        SurveyModel model(raw);
        QString reported;
        const QuestionPtr question = model.makeQuestion(caption, multiplier, &reported);
        QCOMPARE(reported, problem);
        // A question comes back exactly when no problem was reported.
        QCOMPARE(bool(question), problem.isEmpty());
        if (question) {
            // The caption is stored trimmed. The answers are the groups in board order with their
            // real counts, Torte=2 first, then Sekt.
            QCOMPARE(question->Caption(), caption.trimmed());
            QCOMPARE(question->pointModifier(), multiplier);
            QCOMPARE(question->answers().size(), 2);
            QCOMPARE(question->answers(0)->caption, u"Torte"_s);
            QCOMPARE(question->answers(0)->amount, 2);
        }
    }
};

// Expands to a main that creates the application object and runs every private slot in order.
QTEST_MAIN(tst_SurveyTally)
#include "tst_surveytally.moc"
