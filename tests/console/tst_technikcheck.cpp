/*
 * Qt Test suite for the console's Technik-Check window, run where the application must report
 * exactly two screens. Each slot builds its own ConsoleFixture, opens the check from the play tab,
 * the menu or openTechnikCheck(), and drives its buttons. It then compares the screen signs, the
 * board window's placement, the sound log, the level meter and the list of cut answers against the
 * screens and the round. The helpers playARound and shotOf put a round in play and capture the
 * board canvas, so a test can prove the check leaves the round, the board image and the saved file
 * as they were. Every slot closes the windows it opened before it returns.
 */
#include "ConsoleFixture.h"
#include "RecordingPaintDevice.h"
#include "TwoScreens.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"
#include "console/ui/MainMenuBar.h"
#include "console/ui/TechnikCheck.h"
#include "play/ui/playControl.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A round in play: the second question picked, its first answer uncovered.
void playARound(MainWindow &window)
{
    // Each step checks a row and then calls the matching handler directly with the row and a count
    // of 2. The points (120) and wrong count (1) set here are the values
    // testPictureAndBackToTheBoard later expects unchanged.
    playControl &panel = *window.playControl1;
    panel.questionsListbox->rows()->setCellCheck(1, true);
    panel.questionSelectionChanged(1, 2);
    panel.answerShowTimer_Action();
    panel.answersListbox->rows()->setCellCheck(0, true);
    panel.answerSelectionChanged(0, 2);
    panel.setLeftPoints(120);
    panel.setLeftWrong(1);
}

// Grabs only the board's canvas widget, so the window frame and other children stay out of every
// image comparison.
QImage shotOf(BeamerWindow &board)
{
    return board.beamerControl1->beamerCanvas->grab().toImage();
}
} // namespace

class tst_TechnikCheck : public QObject
{
    Q_OBJECT

private slots:
    // If this fails, Qt Test skips every other slot, so no placement check runs with a different
    // screen count.
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    void openedFromTheMenuAndThePlayTab()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        QCOMPARE(window.technikCheckButton->text(), u"Technik-Check…"_s);
        QCOMPARE(MainMenuBar::shared()->TechnikCheckAction->text(), u"Technik-Check…"_s);
        // Index 1 shows the play tab, where the button lives; QTRY_VERIFY waits because the
        // visibility may change only after events are processed.
        window.mainPanel->setCurrentIndex(1);
        QTRY_VERIFY(window.technikCheckButton->isVisible());
        window.technikCheckButton->click();
        TechnikCheck *check = window.technikCheck();
        QVERIFY(check);
        QVERIFY(QTest::qWaitForWindowExposed(check));
        // The check must not be modal, so the console stays usable while it is open.
        QVERIFY(!check->isModal());
        MainMenuBar::shared()->TechnikCheckAction->trigger();
        // The menu action must bring back the open check rather than create a second window.
        QCOMPARE(window.technikCheck(), check); // one check window
        // Still there with the board window open, above the play panel.
        window.playOpenWindow_Action();
        QTRY_VERIFY(window.playControl1->isVisible());
        QVERIFY(window.technikCheckButton->isVisible());
        // The button's rectangle is taken in window coordinates, and each visible direct child of
        // the play panel is mapped the same way. Nested widgets are not compared, and a failure
        // reports the overlapping control's objectName.
        const QRect button(window.technikCheckButton->mapTo(&window, QPoint()),
                           window.technikCheckButton->size());
        for (QWidget *control : window.playControl1->findChildren<QWidget *>()) {
            if (control->isVisible() && control->parentWidget() == window.playControl1) {
                const QRect rect(control->mapTo(&window, QPoint()), control->size());
                QVERIFY2(!rect.intersects(button), qPrintable(control->objectName()));
            }
        }
        check->close();
    }

    void screensShowTheirNumberNameAndResolution()
    {
        ConsoleFixture console;
        TechnikCheck *check = console.window->openTechnikCheck();
        check->screensButton->click();
        const auto screens = QGuiApplication::screens();
        // One sign per screen, in the order QGuiApplication::screens() returns them.
        QCOMPARE(check->screenLabels().size(), screens.size());
        for (int i = 0; i < screens.size(); ++i) {
            QWidget *sign = check->screenLabels().at(i);
            QVERIFY(QTest::qWaitForWindowExposed(sign));
            QCOMPARE(sign->screen(), screens.at(i));
            QCOMPARE(sign->geometry(), screens.at(i)->geometry());
            // The number is 1-based, so the second screen's sign reads "2".
            QCOMPARE(sign->findChild<QLabel *>(u"number"_s)->text(), QString::number(i + 1));
            QCOMPARE(sign->findChild<QLabel *>(u"name"_s)->text(), screens.at(i)->name());
            const QSize size = screens.at(i)->size();
            QCOMPARE(sign->findChild<QLabel *>(u"resolution"_s)->text(),
                     u"%1 × %2"_s.arg(size.width()).arg(size.height()));
        }
        // A QPointer turns null once its widget is deleted, so QTRY_VERIFY(!first) requires
        // hideScreens to delete the signs, not just hide them.
        const QPointer<QWidget> first = check->screenLabels().first();
        check->hideScreens();
        QTRY_VERIFY(!first);
        check->close();
    }

    // One click per screen puts the board there in full screen, opening it
    // if need be.
    void beamerOnScreenNFullScreen()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        TechnikCheck *check = window.openTechnikCheck();
        const auto screens = QGuiApplication::screens();
        // One button per screen, indexed like QGuiApplication::screens().
        QCOMPARE(check->screenButtons.size(), screens.size());
        for (int i = 0; i < screens.size(); ++i) {
            // Named as the board's menu and the note name them.
            const QSize size = screens.at(i)->size();
            // For example, a first screen named "A" at 1920 × 1080 gives "Beamer auf Bildschirm 1
            // „A“ (1920 × 1080), Vollbild".
            QCOMPARE(check->screenButtons.at(i)->text(),
                     u"Beamer auf Bildschirm %1 „%2“ (%3 × %4), Vollbild"_s.arg(i + 1)
                         .arg(screens.at(i)->name())
                         .arg(size.width())
                         .arg(size.height()));
        }
        // The order 1, 0, 1 covers opening the board by a click and then moving an already
        // full-screen board in both directions between the screens.
        for (int i : {1, 0, 1}) {
            check->screenButtons.at(i)->click();
            BeamerWindow *board = window.beamerWindow();
            QVERIFY(board);
            QTRY_VERIFY(board->isFullScreen());
            QTRY_COMPARE(board->screen(), screens.at(i));
            // In full screen the board must cover the whole geometry of the chosen screen.
            QTRY_COMPARE(board->geometry(), screens.at(i)->geometry());
        }
        check->close();
        window.beamerWindow()->close();
    }

    // The test picture on the board window; closing the check shows the
    // round again, untouched.
    void testPictureAndBackToTheBoard()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        // A fixed 800 × 600 canvas makes the edge coordinates below known; QTRY_COMPARE waits for
        // the canvas to follow the resize.
        board->resize(800, 600);
        QTRY_COMPARE(board->beamerControl1->beamerCanvas->size(), QSize(800, 600));
        playARound(window);
        // The image, the holder's question pointer and the file bytes are taken before the check
        // opens, to prove afterwards that nothing of the round changed.
        const QImage before = shotOf(*board);
        BeamerControlHolder &holder = *console.app->beamerControlHolder();
        const QuestionPtr question = holder.question;
        const QByteArray file = console.fileBytes();

        TechnikCheck *check = window.openTechnikCheck();
        check->testPictureButton->click();
        QVERIFY(board->beamerControl1->beamerCanvas->showsTestPicture());
        const QImage picture = shotOf(*board);
        QVERIFY(picture != before);
        const QColor red = BoardRenderer::crossRed;
        // Two corners and the four side midpoints of the test picture must all be drawn in
        // BoardRenderer::crossRed.
        for (const QPoint edge : {QPoint(0, 0), QPoint(799, 599), QPoint(400, 0), QPoint(400, 599),
                                  QPoint(0, 300), QPoint(799, 300)})
            QCOMPARE(picture.pixelColor(edge), red);
        // Rendering into the recording device captures each drawn text with its colour. The test
        // picture must draw exactly five texts ending in an ellipsis, each of 888, 500 and 999
        // once, and six red "x".
        RecordingPaintDevice recorded(QSize(800, 600));
        board->beamerControl1->beamerCanvas->render(&recorded);
        int cut = 0;
        for (const RecordingPaintDevice::Text &text : std::as_const(recorded.texts))
            cut += text.text.endsWith(u'…') ? 1 : 0;
        QCOMPARE(cut, 5);
        for (const QString &points : {u"888"_s, u"500"_s, u"999"_s})
            QCOMPARE(recorded.textsNamed(points).size(), 1);
        QCOMPARE(recorded.textsNamed(u"x"_s).size(), 6);
        for (const RecordingPaintDevice::Text &x : recorded.textsNamed(u"x"_s))
            QCOMPARE(x.color, red);

        // Nothing of the round moved.
        QCOMPARE(holder.question, question);
        // The holder must still be in the AnswerBoard state, compared as a qint64.
        QCOMPARE(holder.state(), qint64(BeamerControlHolder::AnswerBoard));
        QCOMPARE(holder.leftPoints, 120);
        QCOMPARE(holder.leftWrong, 1);
        QCOMPARE(window.playControl1->leftPoints(), 120);

        check->close();
        // Closing the check turns the test picture off again, and the board must then match the
        // earlier image pixel for pixel.
        QVERIFY(!board->beamerControl1->beamerCanvas->showsTestPicture());
        QCOMPARE(shotOf(*board), before);
        // The saved file must be byte-identical, so showing the test picture writes nothing.
        QCOMPARE(console.fileBytes(), file);
        board->close();
    }

    void soundPlaysEachCueAtTheVolumeWithItsLevel()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        // Marking correctFile as missing lets the test reach the end of the cue sequence after
        // only two cues.
        console.sounds.missing << correctFile;
        // The volume is set before the check opens, and the first cue is logged with it (40).
        window.playControl1->volumeSlider->setValue(40);
        TechnikCheck *check = window.openTechnikCheck();
        // takeLog empties the log, so only the calls made by the check's sound button are compared
        // below.
        console.sounds.takeLog();

        check->soundButton->click();
        QVERIFY(check->playsCues());
        QCOMPARE(check->soundButton->text(), u"Ton anhalten"_s);
        QCOMPARE(console.sounds.takeLog(),
                 (QStringList{u"volume Far_Away_Sting.mp3 40"_s, u"play Far_Away_Sting.mp3 40"_s}));
        auto *intro = console.sounds.sound(introFile);
        intro->level = 0.5;
        // meterTick reads the level of the playing cue: 0.5 shows as 50 and 1.7 is clamped to 100.
        check->meterTick();
        QCOMPARE(check->levelMeter->value(), 50);
        intro->level = 1.7; // a peak beyond full scale is shown full
        check->meterTick();
        QCOMPARE(check->levelMeter->value(), 100);

        // Changing the slider while a cue plays does not touch that cue; the next cue is started
        // at 70.
        window.playControl1->volumeSlider->setValue(70); // taken for the next cue
        intro->playing = false;
        // Once the intro reports it has stopped, one tick stops it, then sets the volume on the
        // wrong-answer file and plays it, in that order.
        check->meterTick();
        QCOMPARE(console.sounds.takeLog(),
                 (QStringList{u"stop Far_Away_Sting.mp3"_s, u"volume FA_Wrong_Way_1_1.wav 70"_s,
                              u"play FA_Wrong_Way_1_1.wav 70"_s}));
        QVERIFY(check->soundLabel->text().startsWith(u"Falsche Antwort"_s));
        auto *wrong = console.sounds.sound(wrongFile);
        check->meterTick();
        // The wrong-answer sound gives no level, so the meter is disabled instead of showing a
        // value.
        QVERIFY(!check->levelMeter->isEnabled()); // a player that cannot tell its level

        // The last cue's file is missing: the check ends after the second.
        wrong->playing = false;
        // With the next cue's file missing, this tick ends the check, restores the button text and
        // sets the meter back to 0.
        check->meterTick();
        QVERIFY(!check->playsCues());
        QCOMPARE(check->soundButton->text(), u"Ton prüfen"_s);
        QCOMPARE(check->levelMeter->value(), 0);

        // Pressed again while it plays: stops.
        check->soundButton->click();
        // The next click starts the sequence again from the intro, and a click while it plays
        // stops it.
        QVERIFY(intro->playing);
        check->soundButton->click();
        QVERIFY(!intro->playing);
        QVERIFY(!check->playsCues());
        check->close();
    }

    void listsTheAnswersTheBoardCuts()
    {
        ConsoleFixture console;
        // One question with a short answer and one long enough to be cut; QuestionsChanged tells
        // the open windows about the new list.
        auto question = std::make_shared<Question>();
        question->setCaption(u"Was schenkt man?"_s);
        question->answer(u"Torte"_s, 40);
        question->answer(u"Blumen / Sträuße für die Brautmutter und alle Tanten"_s, 30);
        console.app->questions = {question};
        console.app->QuestionsChanged();
        TechnikCheck *check = console.window->openTechnikCheck();
        QCOMPARE(check->cutTextsList->count(), 1);
        // Each entry reads as the question caption, a dash, and the cut answer in quotes ending
        // with an ellipsis.
        QVERIFY(check->cutTextsList->item(0)->text().startsWith(u"Was schenkt man? — „Blumen"_s));
        QVERIFY(check->cutTextsList->item(0)->text().endsWith(u"…“"_s));
        // With no board window open, the figures are given for 1920 × 1080.
        QCOMPARE(check->cutTextsLabel->text(), u"Bei 1920 × 1080 wird eine Antwort gekürzt:"_s);

        // Shortening the answer and calling refreshCutTexts empties the list, and the label
        // switches to the "keine" wording.
        question->answers(1)->caption = u"Blumen"_s;
        check->refreshCutTexts();
        QCOMPARE(check->cutTextsList->count(), 0);
        QCOMPARE(check->cutTextsLabel->text(), u"Bei 1920 × 1080 wird keine Antwort gekürzt."_s);
        check->close();
    }

    // Open while the board changes: the figures follow at once.
    void figuresFollowTheBoard()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        TechnikCheck *check = window.openTechnikCheck();
        // Only the size prefix is compared: "Bei 1920 × 1080" is 15 characters, and "Bei 1280 ×
        // 720" below is 14.
        QCOMPARE(check->cutTextsLabel->text().left(15), u"Bei 1920 × 1080"_s);
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        // Resizing the open board changes the size the check measures against.
        board->resize(1280, 720);
        QTRY_COMPARE(check->cutTextsLabel->text().left(14), u"Bei 1280 × 720"_s);
        // Picks the screen named "Projektor"; full screen on it must make the label read 1920 ×
        // 1200.
        QScreen *beamer = nullptr;
        for (QScreen *screen : QGuiApplication::screens())
            beamer = screen->name() == u"Projektor"_s ? screen : beamer;
        board->showFullScreenOn(beamer);
        QTRY_COMPARE(check->cutTextsLabel->text().left(15), u"Bei 1920 × 1200"_s);
        // A long answer typed while the check is open is counted there.
        const int before = check->cutTextsList->count();
        auto question = std::make_shared<Question>();
        question->setCaption(u"Was schenkt man?"_s);
        question->answer(u"Blumen / Sträuße für die Brautmutter und alle Tanten und Onkel"_s, 30);
        console.app->questions.append(question);
        console.app->QuestionsChanged();
        QCOMPARE(check->cutTextsList->count(), before + 1);
        board->close();
        // Once the board closes, the figures fall back to 1920 × 1080.
        QTRY_COMPARE(check->cutTextsLabel->text().left(15), u"Bei 1920 × 1080"_s);
        check->close();
    }

    // The console's preview shows what the projector shows, the test
    // picture included, and the round again after it.
    void previewShowsTheTestPicture()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        // The play tab must be shown so the preview canvas is visible.
        window.mainPanel->setCurrentIndex(1);
        window.playOpenWindow_Action();
        BeamerWindow *board = window.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        board->resize(1280, 720);
        QTRY_COMPARE(board->beamerControl1->beamerCanvas->size(), QSize(1280, 720));
        playARound(window);
        BeamerCanvas *preview = window.playControl1->beamerControl1->beamerCanvas;
        QTRY_VERIFY(preview->isVisible());
        // The board scaled down into the preview's box, pixel by pixel.
        const auto difference = [&] {
            const QImage small =
                preview->grab(preview->boardRect()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage big =
                shotOf(*board)
                    .scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
            qint64 sum = 0;
            for (int y = 0; y < small.height(); ++y) {
                for (int x = 0; x < small.width(); ++x) {
                    const QRgb a = small.pixel(x, y), b = big.pixel(x, y);
                    sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                           std::abs(qBlue(a) - qBlue(b));
                }
            }
            return double(sum) / (3.0 * small.width() * small.height());
        };
        // The value while the round is shown is kept, so that after the check closes it can be
        // compared exactly.
        const double roundShown = difference();
        TechnikCheck *check = window.openTechnikCheck();
        check->testPictureButton->click();
        QVERIFY(board->beamerControl1->beamerCanvas->showsTestPicture());
        QVERIFY(preview->showsTestPicture());
        const double pictureShown = difference();
        // Below 12 counts as the preview showing the same test picture as the projector.
        QVERIFY2(pictureShown < 12, qPrintable(QString::number(pictureShown)));
        // The same measure tells the round from the test picture.
        board->beamerControl1->beamerCanvas->setTestPicture(false);
        QVERIFY2(difference() > 3 * pictureShown, qPrintable(QString::number(difference())));
        // The picture is turned back on so that closing the check is what restores the round.
        board->beamerControl1->beamerCanvas->setTestPicture(true);
        check->close();
        QVERIFY(!preview->showsTestPicture());
        // Exact equality with the earlier value requires the round to be drawn exactly as before
        // the test picture.
        QCOMPARE(difference(), roundShown);
        // Off with the board window too.
        check = window.openTechnikCheck();
        check->testPictureButton->click();
        board->close();
        QVERIFY(!preview->showsTestPicture());
        QVERIFY(!check->testPictureButton->isChecked());
        check->close();
    }

    // Beside the console on its screen: over neither the console nor the
    // board's projector.
    void opensBesideTheConsole()
    {
        ConsoleFixture console;
        MainWindow &window = *console.window;
        // The console sits at the top left of the primary screen's free area, 900 wide, leaving
        // room beside it.
        QScreen *laptop = QGuiApplication::primaryScreen();
        window.move(laptop->availableGeometry().topLeft());
        window.resize(900, window.height());
        window.playOpenWindow_Action();
        // The board goes full screen on each screen other than the console's.
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen != laptop)
                window.beamerWindow()->showFullScreenOn(screen);
        }
        QTRY_VERIFY(window.beamerWindow()->isFullScreen());
        TechnikCheck *check = window.openTechnikCheck();
        QVERIFY(QTest::qWaitForWindowExposed(check));
        // The check must open on the console's screen, fit within that screen's available area and
        // not overlap the console's frame.
        QCOMPARE(check->screen(), laptop);
        QVERIFY(laptop->availableGeometry().contains(check->frameGeometry()));
        QVERIFY(!check->frameGeometry().intersects(window.frameGeometry()));
        check->close();
        window.beamerWindow()->close();
    }
};

// initTestCase fails unless the application started here reports two screens.
TWO_SCREENS_TEST_MAIN(tst_TechnikCheck)
#include "tst_technikcheck.moc"
