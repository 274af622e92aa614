/*
 * Tests the placement and cut-text logic through pure calls. BoardPlacement::targetAmong picks a
 * screen index and geometry from two fixed screens. boardBesideConsole finds room for the board
 * next to the console. For every board size, CutTexts and BoardRenderer::boardCutsAnswer must
 * agree with what AnswerTexts::paintedAt actually paints. A last check shows the caption length
 * limit already overflows wide boards.
 */
#include "AnswerTexts.h"
#include "board/BeamerControlHolder.h"
#include "board/BoardPlacement.h"
#include "board/BoardRenderer.h"
#include "board/CutTexts.h"
#include "questions/IncomingText.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Needed so BoardPlacement can be a QTest data column.
Q_DECLARE_METATYPE(BoardPlacement)

namespace {
const QString longAnswer = u"Blumen / Sträuße für die Brautmutter und alle Tanten"_s;
const QString wideAnswer = u"Geschenke für die Familie"_s;

} // namespace

// The logic of the board window's placement and of the cut-text marks,
// without a window.
class tst_BoardLogic : public QObject
{
    Q_OBJECT

private slots:
    void targetAmongScreens_data()
    {
        QTest::addColumn<BoardPlacement>("placement");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("fullScreen");
        // A default placement yields no screen (-1) and a null geometry.
        QTest::newRow("never closed") << BoardPlacement{} << -1 << QRect() << false;
        QTest::newRow("same screen, full screen")
            << BoardPlacement{true, u"Beamer"_s, {1400, 50, 896, 602}, true} << 1
            << QRect(1400, 50, 896, 602) << true;
        QTest::newRow("same screen, a window")
            << BoardPlacement{true, u"Laptop"_s, {10, 20, 500, 300}, false} << 0
            << QRect(10, 20, 500, 300) << false;
        QTest::newRow("screen unplugged")
            << BoardPlacement{true, u"HDMI-2"_s, {3000, 0, 896, 602}, true} << -1 << QRect()
            << false;
        QTest::newRow("resolution lowered: kept on that screen")
            << BoardPlacement{true, u"Beamer"_s, {2000, 300, 1600, 900}, false} << 1
            << QRect(1366, 0, 1024, 768) << false;
        QTest::newRow("partly off its screen: pushed in")
            << BoardPlacement{true, u"Beamer"_s, {2200, 500, 400, 400}, true} << 1
            << QRect(1990, 368, 400, 400) << true;
    }
    void targetAmongScreens()
    {
        QFETCH(BoardPlacement, placement);
        QFETCH(int, screen);
        QFETCH(QRect, geometry);
        QFETCH(bool, fullScreen);
        // Laptop is index 0 and Beamer index 1, matching the screen column above.
        const BoardPlacement::Target target = placement.targetAmong(
            {{u"Laptop"_s, {0, 0, 1366, 768}}, {u"Beamer"_s, {1366, 0, 1024, 768}}});
        QCOMPARE(target.screen, screen);
        QCOMPARE(target.geometry, geometry);
        QCOMPARE(target.fullScreen, fullScreen);
    }

    // A board that has to stand on the host's screen: never over the
    // console; in the roomiest strip beside, above or below it, at its
    // windowed size or what the strip holds; nowhere when no strip holds
    // the smallest useful board.
    void boardBesideConsole_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("console");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 0, 1366, 768);
        // Centred: (1366 − 896) / 2 = 235 and (768 − 602) / 2 = 83.
        QTest::newRow("no console: centred") << laptop << QRect() << QRect(235, 83, 896, 602);
        QTest::newRow("console on the other screen")
            << QRect(1366, 0, 1920, 1080) << QRect(0, 0, 1050, 628) << QRect(1878, 239, 896, 602);
        QTest::newRow("beside it, narrowed to the room there")
            << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1050, 628) << QRect(1050, 239, 870, 602);
        QTest::newRow("below it, lowered to the room there")
            << QRect(0, 0, 1366, 1024) << QRect(0, 0, 1366, 600) << QRect(235, 600, 896, 424);
        QTest::newRow("console in the middle of a laptop: no room")
            << laptop << QRect(158, 70, 1050, 628) << QRect();
        QTest::newRow("console filling the screen: no room") << laptop << laptop << QRect();
    }
    void boardBesideConsole()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, console);
        QFETCH(QRect, expected);
        // The windowed size is 896 × 602; the smallest useful board is 400 × 225.
        const QRect place = ::boardBesideConsole(area, console, {896, 602}, {400, 225});
        QCOMPARE(place, expected);
        if (!place.isEmpty()) {
            QVERIFY(area.contains(place));
            QVERIFY(!place.intersects(console));
        }
    }

    // The editor's marks come from the very fitting the board paints with.
    void cutFlagMatchesTheRenderer_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("board");
        // The standard board, a 4:3 board, and the 400 × 64 minimum window.
        for (const QSize board : {BoardRenderer::standardBoard, QSize(1024, 768), QSize(400, 64)}) {
            const QByteArray size =
                QByteArray::number(board.width()) + 'x' + QByteArray::number(board.height());
            // Row names such as "short 1024x768".
            QTest::addRow("%s%s", "short ", size.constData()) << u"Torte"_s << board;
            QTest::addRow("%s%s", "long ", size.constData()) << longAnswer << board;
            QTest::addRow("%s%s", "medium ", size.constData()) << wideAnswer << board;
            QTest::addRow("%s%s", "one long word ", size.constData())
                << u"Donaudampfschifffahrtsgesellschaftskapitän"_s << board;
            QTest::addRow("%s%s", "umlauts ", size.constData())
                << u"Größe Äpfel Übermut"_s << board;
            QTest::addRow("%s%s", "empty ", size.constData()) << QString() << board;
        }
        // Texts of any length from older files: always flagged, as they are cut.
        const QSize board = BoardRenderer::standardBoard;
        QTest::newRow("800,001 letters") << QString(800'001, u'i') << board;
        QTest::newRow("two million letters") << QString(2'000'000, u'W') << board;
        QTest::newRow("zero-width characters past the limit")
            << QString(QuestionRules::maxCaptionLength + 1, QChar(0x200B)) << board;
        QString emoji;
        // Each 🎂 is two UTF-16 units, so the loop stops one or two units past the limit.
        while (emoji.size() <= QuestionRules::maxCaptionLength)
            emoji += u"🎂"_s;
        QTest::newRow("emoji past the limit") << emoji << board;
    }
    void cutFlagMatchesTheRenderer()
    {
        QFETCH(QString, caption);
        QFETCH(QSize, board);
        // Empty captions skip the renderer; the expected painted text is then empty too.
        const QStringList painted =
            caption.isEmpty() ? QStringList{QString()} : AnswerTexts::paintedAt(board, {caption});
        QCOMPARE(painted.size(), 1);
        CutTexts cuts(board);
        QCOMPARE(cuts.shown(caption), painted.first());
        // A caption counts as cut exactly when the painted text differs from it.
        QCOMPARE(cuts.cuts(caption), painted.first() != caption);
        QCOMPARE(BoardRenderer::boardCutsAnswer(caption, board), painted.first() != caption);
        // Over the limit, the caption is always cut and painted with an ellipsis.
        if (caption.size() > QuestionRules::maxCaptionLength) {
            QVERIFY(cuts.cuts(caption));
            QVERIFY(painted.first().endsWith(u'…'));
        }
    }

    // The longest caption taken in is more than any board can show, even
    // of the narrowest letters on a 32:9 board.
    void captionLimitIsBeyondEveryBoard_data()
    {
        QTest::addColumn<QString>("letter");
        // Narrow glyphs, plus " i", which is two characters per step.
        for (const char *letter : {"i", "l", "'", ".", "|", "!", " i"})
            QTest::newRow(letter) << QString::fromLatin1(letter);
    }
    void captionLimitIsBeyondEveryBoard()
    {
        QFETCH(QString, letter);
        QString text;
        // Only half the limit is built, and every board, even 3840 × 1080, must still cut it.
        while (text.size() < QuestionRules::maxCaptionLength / 2)
            text += letter;
        for (const QSize board : {QSize(3840, 1080), QSize(1920, 1080), QSize(1024, 768)})
            QVERIFY2(BoardRenderer::boardCutsAnswer(text, board), qPrintable(letter));
    }
};

QTEST_MAIN(tst_BoardLogic)
#include "tst_boardlogic.moc"
