/*
 * Tests BoardRenderer mostly by recording its paint calls on a RecordingPaintDevice, then
 * comparing the recorded texts and rectangles with values worked out from the board font's own
 * metrics. The answer board (state 3) is checked for its geometry, row fitting, crosses and cut
 * captions. The title (state 1) and multiplier (state 2) screens are checked for their font
 * shrinking. Other tests paint real images and compare them with a plain QPainter replay of the
 * recorded calls. These check that the renderer's kept text images and its prepare/warmUp step
 * change no pixel.
 */
#include "BoardScenes.h"
#include "RecordingPaintDevice.h"
#include "board/BeamerControlHolder.h"
#include "board/BoardRenderer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using Text = RecordingPaintDevice::Text;

Q_DECLARE_METATYPE(QList<qint64>)

namespace {
// When no renderer is passed, a local one paints, so every such call starts without kept state.
// Passing one lets a test carry the renderer's state across several paints.
std::unique_ptr<RecordingPaintDevice> record(const BeamerControlHolder &holder, int W, int H,
                                             BoardRenderer *renderer = nullptr)
{
    auto device = std::make_unique<RecordingPaintDevice>(QSize(W, H));
    BoardRenderer own;
    QPainter painter(device.get());
    (renderer ? *renderer : own).paint(painter, holder, W, H);
    return device;
}

// Metrics of the board font at a size in board units, on a 96-dpi device
// like the recorder.
QFontMetricsF metricsAt(double size)
{
    // A 1x1 raster image gives the metrics of a raster device, which the recorder is taken to
    // match.
    static const QImage device(1, 1, QImage::Format_RGB32);
    QFont font(BoardRenderer::fontFamily);
    // Board units are pixels, converted to points at 96 dpi: a 120-pixel text becomes a 90-point
    // font.
    font.setPointSizeF(size * 72.0 / 96.0);
    return QFontMetricsF(font, &device);
}

double widthAt(const QString &text, double size)
{
    return metricsAt(size).horizontalAdvance(text);
}

double lineHeightAt(double size)
{
    return metricsAt(size).height();
}

// Text positions are kept in 1/64 pixel on their way to the paint engine.
bool near(double actual, double expected)
{
    // The tolerance is 1/32, two steps of the 1/64-pixel grid.
    return qAbs(actual - expected) < 1.0 / 32;
}

QuestionPtr questionWith(const QList<qint64> &amounts, const QString &caption = u"Antwort"_s)
{
    // Every answer gets the same caption, with the amounts in list order; an empty list gives a
    // question with no answers.
    auto q = std::make_shared<Question>();
    for (qint64 a : amounts)
        q->answer(caption, a);
    return q;
}

// The one-point-at-a-time rule the bisection must agree with.
float stepwiseFit(const QString &text, float size, int canvasWidth)
{
    int c = int(widthAt(text, size));
    while (canvasWidth < c && size > 0) {
        size -= 1;
        c = int(widthAt(text, size) + 1);
    }
    return size;
}

bool isRed(const QColor &c)
{
    return c == BoardRenderer::crossRed;
}

// The board drawn with plain QPainter calls, text by text, as the renderer
// records them: what the board looks like without any kept text images.
QImage directlyDrawn(const BeamerControlHolder &holder, int width, int height)
{
    // All rectangles are filled before any text is drawn, so every text lands on top of every
    // rectangle. Within each group the recorded order is kept.
    const auto recorded = record(holder, width, height);
    QImage direct(width, height, QImage::Format_RGB32);
    QPainter painter(&direct);
    for (const auto &r : recorded->rects)
        painter.fillRect(r.rect, r.color);
    for (const Text &t : recorded->texts) {
        QFont font(BoardRenderer::fontFamily);
        // The factor 0.75 is the same pixel-to-point conversion as 72/96 in metricsAt.
        font.setPointSizeF(t.pixelSize * 0.75);
        painter.setFont(font);
        painter.setPen(t.color);
        painter.setOpacity(t.opacity);
        painter.drawText(t.position, t.text);
    }
    return direct;
}

int largestChannelDifference(const QImage &one, const QImage &other)
{
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    // 256 is larger than any channel difference (0 to 255), so images of different sizes fail
    // every tolerance.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest =
                std::max({largest, qAbs(qRed(p[x]) - qRed(q[x])), qAbs(qGreen(p[x]) - qGreen(q[x])),
                          qAbs(qBlue(p[x]) - qBlue(q[x]))});
        }
    }
    return largest;
}
} // namespace

class tst_Renderer : public QObject
{
    Q_OBJECT

private slots:
    void titleScreen()
    {
        BeamerControlHolder h;
        h.setState(1);
        h.logoLabel1Text = u"TRAU"_s;
        h.logoLabel2Text = u"WETTE"_s;
        const auto d = record(h, 1000, 600);
        QCOMPARE(d->texts.size(), 2);
        const Text &first = d->texts.at(0);
        const Text &second = d->texts.at(1);
        QCOMPARE(first.text, u"TRAU"_s);
        // The full title size is a fifth of the height: 600 / 5 = 120, the same start that
        // fitMatchesStepwiseRule uses.
        QCOMPARE(first.pixelSize, 120.0);
        QCOMPARE(first.position.y(), 120.0);
        // Centring uses an integer width and integer division, so the left edge is a whole number.
        QCOMPARE(first.position.x(), double((1000 - int(widthAt(u"TRAU"_s, 120))) / 2));
        QCOMPARE(first.color, BoardRenderer::foreground);
        QCOMPARE(second.pixelSize, 120.0);
        // The second baseline is a third of the height plus the text size: 600 / 3 + 120 = 320.
        QCOMPARE(second.position.y(), 320.0);
        QCOMPARE(second.position.x(), double((1000 - int(widthAt(u"WETTE"_s, 120))) / 2));
        // Only the background is filled.
        QCOMPARE(d->rects.size(), 1);
        QCOMPARE(d->rects.first().rect, QRectF(0, 0, 1000, 600));
        QCOMPARE(d->rects.first().color, BoardRenderer::background);
    }

    void longFirstTitleShrinksBothLines()
    {
        BeamerControlHolder h;
        h.setState(1);
        h.logoLabel1Text = u"Die Hochzeit von Anna und Benedikt 2026!"_s;
        h.logoLabel2Text = u"WETTE"_s;
        const auto d = record(h, 1000, 600);
        const Text &first = d->texts.at(0);
        QVERIFY(first.pixelSize < 120);
        // At 120 pixels this line is wider than 1000, so the renderer must shrink it exactly as
        // stepwiseFit does.
        QCOMPARE(first.pixelSize, double(stepwiseFit(h.logoLabel1Text, 120, 1000)));
        QVERIFY(first.position.x() >= 0);
        QVERIFY(first.position.x() + widthAt(first.text, first.pixelSize) <= 1000);
        // The second line starts from the reduced size.
        QCOMPARE(d->texts.at(1).pixelSize, first.pixelSize);
        // The second line moves up with the smaller size: a first line shrunk to 80 puts the
        // second baseline at 200 + 80 = 280.
        QCOMPARE(d->texts.at(1).position.y(), std::trunc(600 / 3.0 + first.pixelSize));
    }

    void multiplierScreen()
    {
        BeamerControlHolder h;
        h.setState(2);
        h.multiplyerText = u"2-Fache Punkte!"_s;
        h.leftWrong = 3;
        const auto d = record(h, 1000, 600);
        QCOMPARE(d->texts.size(), 1);
        // The multiplier text is centred vertically: its baseline sits at half the height plus a
        // third of a 120-pixel line height, truncated.
        QCOMPARE(d->texts.first().position.y(), std::trunc(300 + lineHeightAt(120) / 3));
        QCOMPARE(d->rects.size(), 1); // no score bar in this mode
    }

    // Modes without the answer board draw nothing of it, whatever the counts.
    void otherModesShowNoAnswerBoard_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::newRow("blank") << qint64(0);
        QTest::newRow("title, empty lines") << qint64(1);
        QTest::newRow("multiplier, empty text") << qint64(2);
        QTest::newRow("unknown 5") << qint64(5);
        QTest::newRow("unknown -1") << qint64(-1);
    }
    void otherModesShowNoAnswerBoard()
    {
        QFETCH(qint64, mode);
        BeamerControlHolder h;
        // Each of these states must ignore the question, scores and crosses set below, however
        // many there are. Texts that are only blank are allowed.
        h.setState(mode);
        h.question = questionWith({30, 20});
        h.leftWrong = 2;
        h.leftPoints = 99;
        h.setXMiddleWrongCount(3);
        const auto d = record(h, 1000, 600);
        QCOMPARE(d->rects.size(), 1);
        QCOMPARE(d->rects.first().color, BoardRenderer::background);
        for (const Text &t : d->texts)
            QVERIFY2(t.text.trimmed().isEmpty(), qPrintable(t.text));
    }

    void answerBoardGeometry()
    {
        BeamerControlHolder h;
        h.setState(3);
        h.leftPoints = 120;
        h.openPoints = 75;
        h.rightPoints = -20;
        h.question = questionWith({40, 30, 20, 10});
        h.question->answers(1)->visible = true;
        const auto d = record(h, 1000, 600);

        // Score bar and the two cross boxes.
        QCOMPARE(d->rects.size(), 4);
        // The score bar spans 80 % to 90 % of the 600-pixel height. The grey boxes fill the bottom
        // tenth of the outer thirds, and the middle third stays background.
        QCOMPARE(d->rects.at(1).rect, QRectF(0, 480, 1000, 60));
        QCOMPARE(d->rects.at(1).color, BoardRenderer::foreground);
        QCOMPARE(d->rects.at(2).rect, QRectF(0, 540, 1000 / 3.0, 60));
        QCOMPARE(d->rects.at(3).rect, QRectF(2000 / 3.0, 540, 1000 / 3.0, 60));
        QCOMPARE(d->rects.at(2).color, BoardRenderer::boxGrey);

        // Scores centred in their thirds, dark on the bar; "-" kept.
        const QList<std::pair<QString, double>> scores = {
            {u"120"_s, 1000 / 6.0}, {u"75"_s, 500}, {u"-20"_s, 5000 / 6.0}};
        for (const auto &[text, centre] : scores) {
            const auto found = d->textsNamed(text);
            QCOMPARE(found.size(), 1);
            // Scores are a tenth of the height (60) and are drawn in the background colour on the
            // foreground bar.
            QCOMPARE(found.first().pixelSize, 60.0);
            QCOMPARE(found.first().position.y(), 532.5);
            QCOMPARE(found.first().color, BoardRenderer::background);
            QVERIFY(near(found.first().position.x() + widthAt(text, 60) / 2, centre));
        }

        // Small crosses: the right team's at 666 + 83.33 i.
        const auto crosses = d->textsNamed(u"x"_s);
        QCOMPARE(crosses.size(), 6);
        // Small crosses stand a quarter of a 60-pixel line height above the bottom edge. The left
        // team's i-th cross sits at i quarters of the left third, moved left by one "X" width:
        // 83.33 i minus that width.
        const int drop = int(lineHeightAt(60) / 4);
        const int leftOffset = int(-widthAt(u"X"_s, 60));
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(near(crosses.at(i - 1).position.x(), 1000 / 3.0 / 4 * i + leftOffset));
            QCOMPARE(crosses.at(i - 1).position.y(), double(600 - drop));
            QCOMPARE(crosses.at(i + 2).position.y(), double(600 - drop));
            // The right team's crosses step by a twelfth of the width from 666: i = 1 gives 749.33
            // and i = 3 gives 916.
            QVERIFY(near(crosses.at(i + 2).position.x(), 666 + 1000 / 12.0 * i));
        }
        QVERIFY(near(crosses.at(3).position.x(), 749.33));
        QVERIFY(near(crosses.at(5).position.x(), 916));

        // Four rows: pitch 96, numbers at the margin of 50.
        for (int k = 1; k <= 4; ++k) {
            const auto number = d->textsNamed(QString::number(k) + u'.');
            QCOMPARE(number.size(), 1);
            QCOMPARE(number.first().position, QPointF(50, 96 * k));
            QCOMPARE(number.first().color, BoardRenderer::foreground);
        }
        // Captions start after the margin plus the width of "XX". Only answer 1 is visible, so
        // "Antwort" stands on row 2 (y 192), and the other three rows show the blank caption and
        // amount placeholders.
        const int xx = int(widthAt(u"XX"_s, 60) + 50);
        QCOMPARE(d->textsNamed(u"Antwort"_s).first().position, QPointF(xx, 192));
        QCOMPARE(d->textsNamed(u"_ _ _ _ _"_s).size(), 3);
        // Amounts start the same distance from the right edge as captions start from the left.
        const int amountStart = 1000 - int(50 + widthAt(u"XX"_s, 60));
        QCOMPARE(d->textsNamed(u"30"_s).first().position, QPointF(amountStart, 192));
        QCOMPARE(d->textsNamed(u"__"_s).size(), 3);
        QVERIFY(d->textsNamed(u"x x x"_s).isEmpty());
    }

    // Rows never run into each other: a hand-edited question with more
    // answers than the board has room for gets smaller rows, and rows too
    // small to read are not painted at all (the rest of the board is).
    void rowsFitTheirPitch_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<bool>("fullSize");
        QTest::addColumn<bool>("rowsShown");
        QTest::newRow("5") << 5 << true << true;
        QTest::newRow("6") << 6 << true << true; // still room for the full size
        QTest::newRow("7") << 7 << false << true;
        QTest::newRow("30") << 30 << false << true;
        QTest::newRow("200") << 200 << false << false;
        QTest::newRow("5000") << 5000 << false << false;
    }
    void rowsFitTheirPitch()
    {
        QFETCH(int, answers);
        QFETCH(bool, fullSize);
        QFETCH(bool, rowsShown);
        BeamerControlHolder h;
        h.setState(3);
        h.leftPoints = 7;
        h.question = questionWith(QList<qint64>(answers, 3));
        // The last answer is made visible so that exactly one "Antwort" caption appears whenever
        // rows are drawn.
        h.question->answers(answers - 1)->visible = true;
        h.setXMiddleWrongCount(1);
        const auto d = record(h, 1000, 600);

        // Worked out as the renderer is expected to: 6 answers give a pitch of 68, which still
        // holds a 60-pixel line. 7 give 60, which needs a smaller size, and 200 give 2, below
        // minimumRowPixels, so no row is drawn.
        const int pitch = 480 / (answers + 1);
        const auto last = d->textsNamed(QString::number(answers) + u'.');
        QCOMPARE(last.size(), int(rowsShown));
        QCOMPARE(d->textsNamed(u"1."_s).size(), int(rowsShown));
        if (rowsShown) {
            const double size = last.first().pixelSize;
            QCOMPARE(last.first().position.y(), double(pitch * answers));
            QCOMPARE(size == 60.0, fullSize);
            // (The device's metrics may round a pixel differently from these.)
            QVERIFY2(
                lineHeightAt(size) <= pitch + 1.5,
                qPrintable(QString::number(size) + u' ' + QString::number(lineHeightAt(size))));
            QVERIFY(size >= BoardRenderer::minimumRowPixels);
            QCOMPARE(d->textsNamed(u"Antwort"_s).size(), 1);
            QCOMPARE(d->textsNamed(u"Antwort"_s).first().pixelSize, size);
        } else {
            QVERIFY(d->textsNamed(u"_ _ _ _ _"_s).isEmpty());
            QVERIFY(d->textsNamed(u"Antwort"_s).isEmpty());
        }
        // The rest of the board as always.
        QCOMPARE(d->textsNamed(u"7"_s).size(), 1);
        // Seven "x" texts: the six small crosses, plus the large cross that a middle count of 1
        // draws as a single "x".
        QCOMPARE(d->textsNamed(u"x"_s).size(), 7); // six small crosses and the large one
        // This bound holds even for 5000 answers, which shows that rows too small to read add no
        // texts.
        QVERIFY(d->texts.size() <= 3 * 30 + 10);
    }

    void smallCrossesLitByCount_data()
    {
        QTest::addColumn<qint64>("wrong");
        QTest::addColumn<int>("lit");
        QTest::newRow("2") << qint64(2) << 2;
        QTest::newRow("0") << qint64(0) << 0;
        QTest::newRow("3") << qint64(3) << 3;
        QTest::newRow("5") << qint64(5) << 3;
        QTest::newRow("negative") << qint64(-4) << 0;
    }
    void smallCrossesLitByCount()
    {
        QFETCH(qint64, wrong);
        QFETCH(int, lit);
        BeamerControlHolder h;
        h.setState(3);
        h.leftWrong = wrong;
        // The right side lights the rest of three after clamping: wrong 2 gives 1, wrong 5 gives
        // 0, wrong -4 gives 3.
        h.rightWrong = 3 - std::clamp<qint64>(wrong, 0, 3); // the other side differs
        const auto crosses = record(h, 1000, 600)->textsNamed(u"x"_s);
        QCOMPARE(crosses.size(), 6);
        for (int i = 0; i < 3; ++i) {
            // The first three crosses are the left team's; the number lit is the left count
            // clamped to 0 to 3, and the rest are unlit grey.
            QCOMPARE(isRed(crosses.at(i).color), i < lit);
            if (!isRed(crosses.at(i).color))
                QCOMPARE(crosses.at(i).color, BoardRenderer::unlitGrey);
            QCOMPARE(isRed(crosses.at(3 + i).color), i < 3 - std::clamp<qint64>(wrong, 0, 3));
        }
    }

    void largeCrosses_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("-1") << qint64(-1) << QString();
        QTest::newRow("0") << qint64(0) << QString();
        QTest::newRow("1") << qint64(1) << u"x"_s;
        QTest::newRow("2") << qint64(2) << u"x x"_s;
        QTest::newRow("3") << qint64(3) << u"x x x"_s;
    }
    void largeCrosses()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        BeamerControlHolder h;
        h.setState(3);
        h.question = questionWith({40, 30});
        h.setXMiddleWrongCount(count);
        const auto d = record(h, 1000, 600);
        QList<Text> large;
        for (const Text &t : d->texts) {
            // In the answer board at height 600, no other text is larger than 60 pixels, so 100
            // separates the large cross.
            if (t.pixelSize > 100)
                large << t;
        }
        if (text.isEmpty()) {
            QVERIFY(large.isEmpty());
            return;
        }
        QCOMPARE(large.size(), 1);
        QCOMPARE(large.first().text, text);
        QCOMPARE(large.first().pixelSize, 450.0);
        QCOMPARE(large.first().position.y(), 300.0);
        QCOMPARE(large.first().color, BoardRenderer::crossRed);
        QCOMPARE(large.first().opacity, 0.9);
        // The large cross is centred horizontally by integer division, with its baseline at half
        // the height.
        QCOMPARE(large.first().position.x(), double((1000 - int(widthAt(text, 450))) / 2));
        // Drawn last, over the rows.
        QCOMPARE(d->texts.last().text, text);
    }

    void answerBoardWithoutQuestionOrAnswers()
    {
        BeamerControlHolder h;
        h.setState(3);
        // With no question and with a question that has no answers, the same 3 scores and 6 small
        // crosses are drawn, and no row.
        auto d = record(h, 1000, 600);
        QCOMPARE(d->rects.size(), 4);
        QCOMPARE(d->texts.size(), 3 + 6); // scores and small crosses only
        h.question = std::make_shared<Question>();
        d = record(h, 1000, 600);
        QCOMPARE(d->texts.size(), 3 + 6);
    }

    void longCaptionEndsWithEllipsisBeforeAmounts()
    {
        BeamerControlHolder h;
        h.setState(3);
        h.question = questionWith({99}, u"Eine sehr lange Antwort, die niemals in eine Zeile "
                                        u"der Tafel passen würde, egal wie breit sie ist"_s);
        h.question->answers(0)->visible = true;
        for (int W : {300, 1000, 1920}) {
            // The heights are 168, 562 and 1080; the size follows as a tenth of each height.
            const int H = W * 9 / 16;
            const auto d = record(h, W, H);
            const Text row = [&] {
                for (const Text &t : d->texts) {
                    if (t.text.startsWith(u"Eine"_s))
                        return t;
                }
                return Text{};
            }();
            QVERIFY(row.text.endsWith(u'…'));
            const double size = H / 10.0;
            const double xx = widthAt(u"XX"_s, size);
            // With W = 1000, the amounts start at 1000 - int(50 + width of "XX"). The cut caption
            // plus its ellipsis must end at or before that point.
            const int amountStart = W - int(W / 100.0 * 5 + xx);
            QVERIFY(row.position.x() + widthAt(row.text, size) <= amountStart);
            QCOMPARE(d->textsNamed(u"99"_s).first().position.x(), double(amountStart));
        }
    }

    // The bisection picks the size the one-point-at-a-time rule would pick,
    // with a logarithmic number of measurements.
    void fitMatchesStepwiseRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        const QString forty = u"Herzlich willkommen zur großen Hochzeit!"_s;
        // This check keeps the row names that say "40 chars" true.
        QCOMPARE(forty.size(), 40);
        QTest::newRow("40 chars, 1080") << forty << 1080;
        QTest::newRow("40 chars, 2160") << forty << 2160;
        QTest::newRow("short, 600") << u"TRAU"_s << 600;
        QTest::newRow("crosses, 2160") << u"x x x"_s << 2160;
        QTest::newRow("odd height") << forty << 777;
    }
    void fitMatchesStepwiseRule()
    {
        QFETCH(QString, text);
        QFETCH(int, height);
        const float start = height / 5.0f;
        RecordingPaintDevice device(QSize(4000, height));
        QPainter painter(&device);
        painter.setFont(QFont(BoardRenderer::fontFamily));
        BoardRenderer renderer;
        // The cap allows for a logarithmic search: at height 1080 the start is 216,
        // ceil(log2(217)) = 8, so at most 10 measurements.
        const int measurementCap = 2 + int(std::ceil(std::log2(start + 1)));
        // The widths run 50, 111, ... up to 3832, 63 fits per row, all on the same renderer.
        for (int width = 50; width <= 3840; width += 61) {
            const float expected = stepwiseFit(text, start, width);
            // The size is reset to the start before each fit, because the renderer keeps the last
            // fitted size.
            renderer.setFontSize(painter, start);
            renderer.drawTextCenter(painter, width, text, 100);
            // stepwiseFit can end below 1; the renderer stops at 1 instead.
            if (expected >= 1)
                QCOMPARE(renderer.fontSize(), expected);
            else
                QCOMPARE(renderer.fontSize(), 1.0f);
            QVERIFY2(renderer.lastFitMeasurements() <= measurementCap,
                     qPrintable(QString::number(renderer.lastFitMeasurements())));
        }
    }

    void narrowViewKeepsSmallestSize()
    {
        BeamerControlHolder h;
        h.setState(1);
        h.logoLabel1Text = u"Ein Titel, der nirgends hineinpasst"_s;
        h.logoLabel2Text = u"WETTE"_s;
        BoardRenderer renderer;
        // Widths of 0 and 1 and a 3x2 view fit nothing. Sizes must stay positive and no larger
        // than the start, and no text may start left of the edge, with one renderer carrying its
        // state through all three.
        for (const QSize size : {QSize(1, 600), QSize(0, 0), QSize(3, 2)}) {
            const auto d = record(h, size.width(), size.height(), &renderer);
            for (const Text &t : d->texts) {
                QVERIFY(t.pixelSize > 0 && t.pixelSize <= 120);
                QVERIFY(t.position.x() >= 0);
            }
        }
    }

    // Large texts are blended from cached images; the pixels must be those
    // that drawing the text directly gives, at every size and position.
    void cachedLargeTextsMatchDirectDrawing_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<int>("height");
        QTest::newRow("title 1080") << qint64(1) << 1080;
        QTest::newRow("answers with crosses 1080") << qint64(3) << 1080;
        QTest::newRow("answers with crosses 2160") << qint64(3) << 2160;
    }
    void cachedLargeTextsMatchDirectDrawing()
    {
        QFETCH(qint64, mode);
        QFETCH(int, height);
        // The board is 16:9: 1080 gives 1920 and 2160 gives 3840.
        const int width = height * 16 / 9;
        BeamerControlHolder h;
        h.logoLabel1Text = u"Herzlich willkommen zur großen Hochzeit!"_s;
        h.logoLabel2Text = u"WETTE"_s;
        h.question =
            questionWith({41, 26, 9}, u"Blumen / Sträuße für die Brautmutter und alle Tanten"_s);
        h.question->answers(1)->visible = true;
        h.leftPoints = 120;
        h.leftWrong = 2;
        h.setXMiddleWrongCount(2);
        h.setState(mode);

        QImage cached(width, height, QImage::Format_RGB32);
        BoardRenderer renderer;
        // The first paint fills the kept images, and the second blends from them, which is the
        // path under test.
        for (int paint = 0; paint < 2; ++paint) { // the second paint blends from the cache
            QPainter painter(&cached);
            renderer.paint(painter, h, width, height);
        }
        const int largestDifference =
            largestChannelDifference(cached, directlyDrawn(h, width, height));
        // Exact, but for the crosses' opacity that is baked into their image.
        const int tolerance = mode == 3 ? 3 : 0;
        QVERIFY2(largestDifference <= tolerance, qPrintable(QString::number(largestDifference)));
        // And there is text on it at all.
        int lit = 0;
        // This counts non-background pixels in the top half, every fourth column. Two blank boards
        // would also match each other, so text must be present.
        for (int y = 0; y < height / 2; ++y) {
            for (int x = 0; x < width; x += 4)
                lit += cached.pixelColor(x, y) != BoardRenderer::background;
        }
        QVERIFY(lit > 1000);
    }

    // The first paint of a scene, after the board view prepared it where
    // nobody sees it, shows what every later paint shows and what a board
    // that prepared nothing draws: the kept images change no pixel.
    void firstPaintAfterPreparingMatchesLaterPaints_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<int>("height");
        // Each BoardScenes entry pairs a name with a function that sets up the holder; every scene
        // is tested at both heights.
        const auto scenes = BoardScenes::all();
        for (int i = 0; i < int(scenes.size()); ++i) {
            for (int height : {1080, 2160})
                QTest::addRow("%s %d", scenes.at(size_t(i)).first, height) << i << height;
        }
    }
    void firstPaintAfterPreparingMatchesLaterPaints()
    {
        QFETCH(int, scene);
        QFETCH(int, height);
        const int width = height * 16 / 9;
        BeamerControlHolder h;
        BoardScenes::all().at(size_t(scene)).second(h);
        const auto paintWith = [&](BoardRenderer &renderer) {
            QImage image(width, height, QImage::Format_RGB32);
            QPainter painter(&image);
            renderer.paint(painter, h, width, height);
            return image;
        };

        BoardRenderer prepared;
        {
            const QImage board(width, height, QImage::Format_RGB32);
            // Preparing paints into a scratch image made from the board, so nothing of it reaches
            // an image that is checked. prepare gets the multiplier texts and runs before warmUp.
            QImage scratch = BoardRenderer::scratchFor(board);
            QPainter painter(&scratch);
            prepared.prepare(painter, h, width, height,
                             {BeamerControlHolder::multiplierText(2), h.multiplyerText});
            prepared.warmUp(painter, h, width, height);
        }
        const QImage first = paintWith(prepared);
        // The first paint after preparing must equal a later one exactly. It must also equal both
        // paints of a renderer that prepared nothing.
        QVERIFY(paintWith(prepared) == first);
        BoardRenderer unprepared;
        QVERIFY(paintWith(unprepared) == first);
        QVERIFY(paintWith(unprepared) == first);
        // And it is the board itself, within the few levels by which a kept
        // image may round an edge pixel (its outlines are placed relative to
        // the image) or the crosses' opacity baked into theirs.
        const int tolerance = 3;
        const int difference = largestChannelDifference(first, directlyDrawn(h, width, height));
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
    }

    void paintsRealPixels()
    {
        // The same board on an image: background, bar colour and a red cross.
        BeamerControlHolder h;
        h.setState(3);
        h.leftWrong = 1;
        QImage image(1000, 600, QImage::Format_RGB32);
        QPainter painter(&image);
        BoardRenderer().paint(painter, h, 1000, 600);
        painter.end();
        // Sampled points: (500, 100) lies above the rows' text, (20, 485) lies in the bar at 480
        // to 540, (500, 590) in the middle third, and (300, 590) in the left grey box.
        QCOMPARE(image.pixelColor(500, 100), BoardRenderer::background);
        QCOMPARE(image.pixelColor(20, 485), BoardRenderer::foreground);
        QCOMPARE(image.pixelColor(500, 590), BoardRenderer::background);
        QCOMPARE(image.pixelColor(300, 590), BoardRenderer::boxGrey);
        bool red = false;
        // One wrong answer for the left team lights its first small cross, so some pixel in the
        // left third of the bottom tenth must be cross red.
        for (int x = 0; x < 333 && !red; ++x) {
            for (int y = 540; y < 600 && !red; ++y)
                red = image.pixelColor(x, y) == BoardRenderer::crossRed;
        }
        QVERIFY(red);
    }
};

QTEST_MAIN(tst_Renderer)
#include "tst_renderer.moc"
