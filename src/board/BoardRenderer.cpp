#include "BoardRenderer.h"

#include "BeamerControlHolder.h"
#include "files/NumberText.h"
#include "questions/QuestionRules.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
int truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

QFont boardFont()
{
    QFont font(BoardRenderer::fontFamily);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
} // namespace

void BoardRenderer::setFontSize(QPainter &painter, float size)
{
    // Sizes are board units; the font wants points, which depend on the
    // device's logical DPI (96 on most screens and on images).
    mfontSize = size;
    QFont font = painter.font();
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(std::max(size, 0.01f) * 72.0 / (dpi > 0 ? dpi : 96));
    painter.setFont(font);
}

void BoardRenderer::drawText(QPainter &painter, const QPointF &position, const QString &text)
{
    mtextImages.drawText(painter, position, text);
}

double BoardRenderer::textWidth(QPainter &painter, const QString &text) const
{
    return QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(text);
}

void BoardRenderer::paint(QPainter &painter, const BeamerControlHolder &holder, int W, int H)
{
    painter.fillRect(QRectF(0, 0, W, H), background);
    painter.setFont(boardFont());
    painter.setPen(foreground);
    setFontSize(painter, 12);

    if (holder.invitation) {
        paintInvitation(painter, *holder.invitation, W, H);
        return;
    }
    switch (holder.state()) {
    case BeamerControlHolder::TitleScreen:
        paintTitleScreen(painter, holder, W, H);
        break;
    case BeamerControlHolder::MultiplierScreen:
        paintMultiplierScreen(painter, holder, W, H);
        break;
    case BeamerControlHolder::AnswerBoard:
        paintAnswerBoard(painter, holder, W, H);
        break;
    default:
        break; // blank board, and any unknown mode
    }
}

void BoardRenderer::warmUp(QPainter &painter, const BeamerControlHolder &holder, int W, int H)
{
    for (int piece = 0; piece < warmUpPieces; ++piece)
        warmUpPiece(painter, holder, W, H, piece);
}

void BoardRenderer::warmUpPiece(QPainter &painter, const BeamerControlHolder &holder, int W, int H,
                                int piece)
{
    static_assert(BeamerControlHolder::maxCrosses == warmUpPieces - 5);
    if (!holder.question)
        return;
    // A copy with answers uncovered; the shared answers stay as they are.
    // The first five pieces uncover one more answer each, so each rasterises
    // one answer's texts; the others show every answer with 1, 2, 3 crosses.
    // (A hand-edited question may hold more than five answers.)
    BeamerControlHolder future = holder.snapshot();
    auto question = std::make_shared<Question>(*holder.question);
    const int uncovered = piece < 5 ? piece + 1 : int(question->answers().size());
    int row = 0;
    for (AnswerPtr &answer : question->answers()) {
        answer = std::make_shared<Answer>(*answer);
        answer->visible = row++ < uncovered;
    }
    future.question = question;
    future.setState(BeamerControlHolder::AnswerBoard);
    future.setXMiddleWrongCount(piece < 5 ? 0 : piece - 4);
    paint(painter, future, W, H);
}

void BoardRenderer::prepare(QPainter &painter, const BeamerControlHolder &holder, int W, int H,
                            const QList<QString> &multiplierTexts)
{
    const int pieces = preparePieces(multiplierTexts);
    for (int piece = 0; piece < pieces; ++piece)
        preparePiece(painter, holder, W, H, multiplierTexts, piece);
}

void BoardRenderer::preparePiece(QPainter &painter, const BeamerControlHolder &holder, int W, int H,
                                 const QList<QString> &multiplierTexts, int piece)
{
    BeamerControlHolder next = holder.snapshot();
    if (piece == 0) {
        next.setState(BeamerControlHolder::TitleScreen);
    } else if (piece <= multiplierTexts.size()) {
        next.setState(BeamerControlHolder::MultiplierScreen);
        next.multiplyerText = multiplierTexts.at(piece - 1);
    } else {
        // The answer board as it first shows, then with the large crosses,
        // which are the largest texts of all.
        next.setState(BeamerControlHolder::AnswerBoard);
        next.setXMiddleWrongCount(piece - 1 - multiplierTexts.size());
    }
    paint(painter, next, W, H);
}

QImage BoardRenderer::scratchFor(const QPaintDevice &board)
{
    const qreal ratio = board.devicePixelRatioF();
    const int side = std::max(1, int(std::ceil(ratio)));
    QImage scratch(side, side, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    const int dotsPerMeter = int(std::lround(board.logicalDpiY() / 0.0254));
    scratch.setDotsPerMeterX(dotsPerMeter);
    scratch.setDotsPerMeterY(dotsPerMeter);
    return scratch;
}

void BoardRenderer::setUpTestPicture(BeamerControlHolder &holder)
{
    auto question = std::make_shared<Question>();
    for (const char16_t *text :
         {u"Blumensträuße für die Brautmutter, die Großmutter und alle Tanten",
          u"Hochzeitstorte mit fünf Stockwerken und Marzipanfiguren obendrauf",
          u"Geschenkgutscheine für das Wochenende im Wellnesshotel am See",
          u"Selbstgeschriebene Reden der Trauzeugen und der besten Freunde",
          u"Tanzkurs für den Eröffnungswalzer mit dem ganzen Freundeskreis"}) {
        question->answer(QString::fromUtf16(text), 100);
    }
    for (const AnswerPtr &answer : question->answers())
        answer->visible = true;
    holder.question = question;
    holder.leftPoints = 888;
    holder.openPoints = 500;
    holder.rightPoints = 999;
    holder.leftWrong = 3;
    holder.rightWrong = 3;
    holder.setXMiddleWrongCount(-1);
    holder.setState(BeamerControlHolder::AnswerBoard);
}

void BoardRenderer::paintTestPicture(QPainter &painter, int W, int H)
{
    BeamerControlHolder picture;
    setUpTestPicture(picture);
    paint(painter, picture, W, H);
    // A frame on the outermost two pixels: where the projector cuts the
    // edges, part of it is missing.
    painter.setPen(Qt::NoPen);
    const int line = 2;
    for (const QRectF &edge : {QRectF(0, 0, W, line), QRectF(0, H - line, W, line),
                               QRectF(0, 0, line, H), QRectF(W - line, 0, line, H)})
        painter.fillRect(edge, crossRed);
}

void BoardRenderer::paintTitleScreen(QPainter &painter, const BeamerControlHolder &holder, int W,
                                     int H)
{
    setFontSize(painter, H / 5.0);
    drawTextCenter(painter, W, holder.logoLabel1Text, truncated(mfontSize));
    // The second line starts from the size the first one ended with.
    drawTextCenter(painter, W, holder.logoLabel2Text, truncated(H / 3.0 + mfontSize));
}

void BoardRenderer::paintInvitation(QPainter &painter, const BoardInvitation &invitation, int W,
                                    int H)
{
    // The code as large as the board allows beside its three lines, in whole
    // pixels per module so that every module is equally sharp, on a light
    // square with the margin readers need.
    const int modules = invitation.code.width() + 2 * quietModules;
    const int side = std::min(truncated(H * 0.64), truncated(W * 0.9));
    const int module = invitation.code.isNull() ? 0 : std::max(1, side / modules);
    const int square = module * modules;
    const int top = truncated(H * 0.15);
    if (module > 0) {
        const QRect light((W - square) / 2, top, square, square);
        painter.fillRect(light, Qt::white);
        const QRect code(light.topLeft() + QPoint(module, module) * quietModules,
                         QSize(invitation.code.width(), invitation.code.height()) * module);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(code, invitation.code);
    }
    setFontSize(painter, H / 11.0);
    drawTextCenter(painter, W, invitation.headline, truncated(H * 0.11));
    setFontSize(painter, H / 18.0);
    drawTextCenter(painter, W, invitation.address, truncated(top + square + H * 0.08));
    setFontSize(painter, H / 18.0);
    drawTextCenter(painter, W, invitation.countLine, truncated(H * 0.97));
}

void BoardRenderer::paintMultiplierScreen(QPainter &painter, const BeamerControlHolder &holder,
                                          int W, int H)
{
    setFontSize(painter, H / 5.0);
    const double lineHeight = QFontMetricsF(painter.font(), painter.device()).height();
    drawTextCenter(painter, W, holder.multiplyerText, truncated(H / 2.0 + lineHeight / 3));
}

void BoardRenderer::paintAnswerBoard(QPainter &painter, const BeamerControlHolder &holder, int W,
                                     int H)
{
    const double tenth = H / 10.0;
    setFontSize(painter, tenth);

    // Score bar with the three scores.
    painter.fillRect(QRectF(0, tenth * 8, W, tenth), foreground);
    painter.setPen(background);
    drawPoints(painter, holder.leftPoints, 0, W, H);
    drawPoints(painter, holder.openPoints, 1, W, H);
    drawPoints(painter, holder.rightPoints, 2, W, H);

    // Boxes for the small crosses: left and right third of the bottom tenth.
    const double third = W / 3.0;
    painter.fillRect(QRectF(0, tenth * 9, third, tenth), boxGrey);
    painter.fillRect(QRectF(third * 2, tenth * 9, third, tenth), boxGrey);

    // Small crosses, lit up to each team's wrong count.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const int drop = truncated(metrics.height() / 4);
    const double crossY = tenth * 10 - drop;
    const auto drawCrosses = [&](qint64 wrong, int offset) {
        for (int i = 1; i <= BeamerControlHolder::maxCrosses; ++i) {
            painter.setPen(i <= wrong ? crossRed : unlitGrey);
            drawText(painter, QPointF(third / 4 * i + offset, crossY), u"x"_s);
        }
    };
    drawCrosses(holder.leftWrong, truncated(-metrics.horizontalAdvance(u"X"_s)));
    drawCrosses(holder.rightWrong, truncated(third * 2));

    // Answer rows: number, caption (shortened with an ellipsis), amount.
    if (holder.question) {
        const auto &answers = holder.question->answers();
        const int boardHeight = truncated(tenth * 8);
        const int pitch = truncated(double(boardHeight) / double(answers.size() + 1));
        painter.setPen(foreground);
        const AnswerColumns columns = answerColumns(painter, W, H);
        // Rows never overlap: with more answers than there is room for at
        // the full size (never the case for five), the rows are drawn
        // smaller, to fit their pitch. Rows too small to be read are not
        // painted at all, so a question with thousands of answers costs no
        // more than one with five.
        const auto lineHeight = [&] {
            return QFontMetricsF(painter.font(), painter.device()).height();
        };
        const double fullSize = mfontSize;
        double rowSize = fullSize;
        if (pitch < lineHeight()) {
            rowSize = fullSize * pitch / lineHeight();
            // Line heights do not shrink exactly in proportion (whole-pixel
            // ascents): step down until a line fits the pitch.
            setFontSize(painter, float(rowSize));
            for (int step = 0; step < 8 && lineHeight() > pitch; ++step) {
                rowSize -= 1;
                setFontSize(painter, float(std::max(rowSize, 0.0)));
            }
        }
        if (rowSize >= minimumRowPixels) {
            setFontSize(painter, float(rowSize));
            const QFontMetricsF rowMetrics(painter.font(), painter.device());
            for (qsizetype k = 1; k <= answers.size(); ++k) {
                const Answer &answer = *answers.at(k - 1);
                const double y = double(pitch) * double(k);
                drawText(painter, QPointF(columns.margin, y), NumberText::decimal(k) + u'.');
                drawText(painter, QPointF(columns.textStart, y),
                         fitToColumn(rowMetrics, answer.captionBeamer(), columns.textWidth));
                drawText(painter, QPointF(columns.amountStart, y), answer.amountBeamer());
            }
        }
    }

    paintLargeCrosses(painter, holder, W, H);
}

void BoardRenderer::paintLargeCrosses(QPainter &painter, const BeamerControlHolder &holder, int W,
                                      int H)
{
    // Over the middle of the board after a wrong answer.
    if (holder.xMiddleWrongCount() > 0) {
        QString crosses;
        for (qint64 i = 0; i < holder.xMiddleWrongCount(); ++i) {
            if (!crosses.isEmpty())
                crosses += u' ';
            crosses += u'x';
        }
        painter.setOpacity(0.9);
        painter.setPen(crossRed);
        setFontSize(painter, H * 0.75);
        drawTextCenter(painter, W, crosses, truncated(H / 2.0));
        painter.setOpacity(1.0);
    }
}

BoardRenderer::AnswerColumns BoardRenderer::answerColumns(QPainter &painter, int W, int H)
{
    setFontSize(painter, H / 10.0);
    AnswerColumns columns;
    columns.margin = truncated(W / 100.0 * 5);
    const double xx = textWidth(painter, u"XX"_s);
    columns.textStart = truncated(xx + columns.margin);
    const int amountWidth = truncated(W / 100.0 * 5 + xx);
    columns.amountStart = W - amountWidth;
    columns.textWidth = W - columns.textStart - amountWidth;
    return columns;
}

QString BoardRenderer::fitToColumn(const QFontMetricsF &metrics, const QString &text, int width)
{
    if (text.size() <= QuestionRules::maxCaptionLength)
        return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
    // No board has room for that many characters: only that many are
    // measured, so a text of any length costs what one of this length does,
    // and it is always shown cut.
    qsizetype length = QuestionRules::maxCaptionLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    const QString head = text.left(length);
    const QString fitted = metrics.elidedText(head, Qt::ElideRight, std::max(width, 0));
    if (fitted != head)
        return fitted;
    return metrics.elidedText(head.chopped(1) + u'…', Qt::ElideRight, std::max(width, 0));
}

BoardRenderer::AnswerFitter::AnswerFitter(QSize board)
    : mboard(board), mdevice(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    // Sizes are board units, so these widths are those of every device the
    // board is painted on.
    const int dotsPerMeter = int(std::lround(96 / 0.0254));
    mdevice.setDotsPerMeterX(dotsPerMeter);
    mdevice.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&mdevice);
    painter.setFont(boardFont());
    BoardRenderer renderer;
    mwidth = renderer.answerColumns(painter, board.width(), board.height()).textWidth;
    mfont = painter.font();
}

QString BoardRenderer::AnswerFitter::fit(const QString &text) const
{
    return fitToColumn(QFontMetricsF(mfont, &mdevice), text, mwidth);
}

void BoardRenderer::drawPoints(QPainter &painter, qint64 value, int slot, int W, int H)
{
    const QString text = NumberText::decimal(value);
    const double x = W / 3.0 / 2 + W / 3.0 * slot - textWidth(painter, text) / 2;
    const double y = H / 10.0 * 9 - H / 10.0 / 8;
    drawText(painter, QPointF(x, y), text);
}

void BoardRenderer::drawTextCenter(QPainter &painter, int canvasWidth, const QString &text, int y)
{
    // The text must fit at the largest of the sizes s0, s0 - 1, s0 - 2, ...
    // (a reduced size is measured with one pixel to spare). Widths grow with
    // the size, so that size is found by bisection instead of one step at a
    // time; the starting size is tried first, since most texts fit at once.
    // No size below 1 is used: a text that does not fit even then wraps.
    mlastFitMeasurements = 0;
    const float start = mfontSize;
    const auto widthAt = [&](float size, double spare) {
        setFontSize(painter, size);
        ++mlastFitMeasurements;
        return truncated(textWidth(painter, text) + spare);
    };

    int c = widthAt(start, 0);
    if (canvasWidth < c && start > 0) {
        // Candidate k means size start - k; k runs from 1 to the last size >= 1.
        const int lastStep = start >= 2 ? int(std::floor(start - 1)) : 0;
        int lo = 1;
        int hi = lastStep + 1; // "none fits"
        int fittingWidth = c;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const int width = widthAt(start - mid, 1);
            if (width <= canvasWidth) {
                hi = mid;
                fittingWidth = width;
            } else {
                lo = mid + 1;
            }
        }
        if (lo <= lastStep) {
            setFontSize(painter, start - lo);
            c = fittingWidth;
        } else {
            setFontSize(painter, std::min(start, 1.0f));
            c = widthAt(mfontSize, 1);
        }
    }

    const int x = std::max(0, (canvasWidth - c) / 2);
    if (c <= canvasWidth) {
        drawText(painter, QPointF(x, y), text);
    } else {
        // Still too wide at the smallest size: continue on further lines.
        const double ascent = QFontMetricsF(painter.font(), painter.device()).ascent();
        painter.drawText(QRectF(x, y - ascent, canvasWidth, 1e6),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}
