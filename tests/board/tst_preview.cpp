#include "AnswerTexts.h"
#include "ConsoleFixture.h"
#include "RecordingPaintDevice.h"
#include "board/BoardRenderer.h"
#include "board/CutTexts.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"
#include "play/ui/playControl.h"
#include "questions/ui/QuestionDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString longAnswer = u"Blumen / Sträuße für die Brautmutter und alle Tanten"_s;
const QString wideAnswer = u"Geschenke für die Familie"_s; // cut on a narrow board only

// The answer texts a canvas draws, in row order.
QStringList answerTexts(BeamerCanvas &canvas, const QStringList &captions)
{
    RecordingPaintDevice device(canvas.size());
    canvas.render(&device);
    return AnswerTexts::in(device, captions);
}
} // namespace

class tst_Preview : public QObject
{
    Q_OBJECT

private slots:
    // The play panel's copy is wider than the projector: painted at its own
    // size it would show whole what the projector cuts.
    void previewCutsWhatTheBoardWindowCuts()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        const QStringList captions{u"Torte"_s, longAnswer, wideAnswer};
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        board->resize(600, 480); // a 5:4 projector
        BeamerCanvas &projector = *board->beamerControl1->beamerCanvas;
        QTRY_COMPARE(projector.size(), QSize(600, 480));
        AnswerTexts::showAnswers(*console.app->beamerControlHolder(), captions);

        BeamerCanvas &preview = *window.playControl1->beamerControl1->beamerCanvas;
        QVERIFY(preview.isPreview());
        QCOMPARE(preview.boardSize(), QSize(600, 480));
        const QStringList onProjector = answerTexts(projector, captions);
        QCOMPARE(onProjector.size(), 3);
        QVERIFY(onProjector.at(1).endsWith(u'…'));
        QVERIFY(onProjector.at(2).endsWith(u'…'));
        QCOMPARE(answerTexts(preview, captions), onProjector);
        // The fault this guards against: the preview's own shape cuts less.
        QVERIFY(AnswerTexts::paintedAt(preview.size(), captions) != onProjector);

        // Another projector shape: the preview follows it.
        board->resize(1600, 600);
        QTRY_COMPARE(preview.boardSize(), QSize(1600, 600));
        QCOMPARE(answerTexts(preview, captions), answerTexts(projector, captions));
        board->close();
        QTRY_COMPARE(preview.boardSize(), BoardRenderer::standardBoard);
    }

    // Without a board window: the standard 16:9 board, centred, with the
    // board's background around it.
    void previewIsSixteenByNineCentredInItsBox()
    {

        ConsoleFixture console;
        BeamerControlHolder &holder = *console.app->beamerControlHolder();
        BeamerCanvas &preview = *console.window->playControl1->beamerControl1->beamerCanvas;
        holder.setState(BeamerControlHolder::AnswerBoard);
        QImage shot(1, 1, QImage::Format_RGB32);
        preview.render(&shot); // lays the hidden panel out
        shot = QImage(preview.size(), QImage::Format_RGB32);
        preview.render(&shot);
        QCOMPARE(shot.size(), preview.size());
        const QRect box = preview.boardRect();
        QVERIFY(preview.width() > box.width() + 10); // the panel's box is wider than 16:9
        QCOMPARE(box.height(), preview.height());
        QCOMPARE(box.width(), preview.height() * 16 / 9);
        QCOMPARE(box.center().x(), preview.rect().center().x());

        const QColor background = BoardRenderer::background;
        // The score bar spans the board from 80 % to 90 % of its height, and
        // stops at the board's edges.
        const int barY = box.top() + box.height() * 85 / 100;
        QCOMPARE(shot.pixelColor(box.left() - 2, barY), background);
        QCOMPARE(shot.pixelColor(box.left() + 2, barY), BoardRenderer::foreground);
        QCOMPARE(shot.pixelColor(box.right() - 2, barY), BoardRenderer::foreground);
        QCOMPARE(shot.pixelColor(box.right() + 2, barY), background);
        QCOMPARE(shot.pixelColor(0, barY), background);
        QCOMPARE(shot.pixelColor(shot.width() - 1, barY), background);
    }

    // Marked in the lists, with a tooltip; the board window's size counts.
    void editorListsMarkCutAnswers()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        auto question = std::make_shared<Question>();
        question->setCaption(u"Was schenkt man zur Hochzeit?"_s);
        question->answer(u"Torte"_s, 40);
        question->answer(longAnswer, 30);
        question->answer(wideAnswer, 20);
        console.app->questions.prepend(question);
        console.app->QuestionsChanged();
        window.prepareQuestions->setSelectedRow(0);
        // The tooltip as the host reads it.
        const auto note = [](TWListbox *list, int row) {
            QTextDocument shown;
            shown.setHtml(list->model()->index(row, 0).data(Qt::ToolTipRole).toString());
            return shown.toPlainText();
        };
        const auto tinted = [](TWListbox *list, int row) {
            return list->model()->index(row, 0).data(Qt::BackgroundRole).isValid();
        };
        QCOMPARE(note(window.prepareAnswer, 0), QString());
        QVERIFY(!tinted(window.prepareAnswer, 0));
        QCOMPARE(note(window.prepareAnswer, 1),
                 u"Auf dem Beamer gekürzt: „%1“"_s.arg(
                     BoardRenderer::answerTextOnBoard(longAnswer, BoardRenderer::standardBoard)));
        QVERIFY(tinted(window.prepareAnswer, 1));
        QCOMPARE(note(window.prepareAnswer, 2), QString()); // fits 16:9
        QCOMPARE(note(window.prepareQuestions, 0), u"Eine Antwort wird auf dem Beamer gekürzt."_s);
        for (int row = 1; row < window.prepareQuestions->rowCount(); ++row) {
            const Question &other = *console.app->questions.at(row);
            QCOMPARE(tinted(window.prepareQuestions, row),
                     CutTexts().cutsAnyOf(other)); // the default set
        }

        // A narrow projector cuts the medium answer too.
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        board->resize(600, 480);
        QTRY_COMPARE(window.boardSize(), QSize(600, 480));
        QVERIFY(!note(window.prepareAnswer, 2).isEmpty());
        board->close();
        QTRY_COMPARE(window.boardSize(), BoardRenderer::standardBoard);
        QCOMPARE(note(window.prepareAnswer, 2), QString());
    }

    void answerDialogShowsTheCutWhileTyping()
    {
        ConsoleFixture console;
        AnswerWindow dialog(*console.app, console.window);
        dialog.setBoardSize(BoardRenderer::standardBoard);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.cutLabel->text(), QString());
        QTest::keyClicks(dialog.captionTextField, u"Blumen"_s);
        QCOMPARE(dialog.cutLabel->text(), QString());
        dialog.captionTextField->clear();
        dialog.captionTextField->insert(
            longAnswer); // typing keys with umlauts is not possible here
        QVERIFY(dialog.cutLabel->isVisible());
        QCOMPARE(dialog.cutLabel->text(),
                 u"Auf dem Beamer gekürzt: „%1“"_s.arg(
                     BoardRenderer::answerTextOnBoard(longAnswer, BoardRenderer::standardBoard)));
        QTest::keyClick(dialog.captionTextField, Qt::Key_Home);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(dialog.captionTextField, Qt::Key_Delete);
        QCOMPARE(dialog.cutLabel->text(), QString());
    }
};

QTEST_MAIN(tst_Preview)
#include "tst_preview.moc"
