#include "ModerationCards.h"

#include "QuestionRules.h"
#include "files/NumberText.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

using namespace Qt::Literals::StringLiterals;

namespace ModerationCards {

namespace {

constexpr qreal bodyPoints = 13;     // answers and the lines around them
constexpr qreal smallestOnCard = 7;  // below this a card gets a page of its own
constexpr qreal smallestOnPage = 2;  // the last resort on a page of its own
constexpr qreal captionScale = 1.25; // the question's text beside the answers
constexpr qreal marginMm = 7;        // inside a card, to the cut lines

qreal mm(const QPaintDevice &device, qreal millimetres)
{
    return millimetres * device.logicalDpiX() / 25.4;
}

// Lays `text` out in `width` with `font`, breaking at word boundaries and,
// for a word longer than the line, anywhere. Draws it at `top` when asked;
// returns its height.
qreal textBlock(QPainter &painter, const QString &text, const QFont &font, qreal left, qreal top,
                qreal width, bool draw)
{
    QTextLayout layout(text, font, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    if (draw)
        layout.draw(&painter, QPointF(left, top));
    return height;
}

// Lays one card out in `rect` at body size `points`; draws it when asked and
// returns the height that its content needs.
qreal card(QPainter &painter, const Question &question, int number, int count, const QRectF &rect,
           qreal points, bool draw)
{
    QPaintDevice &device = *painter.device();
    QFont body(u"Liberation Sans"_s);
    body.setStyleHint(QFont::SansSerif);
    body.setPointSizeF(points);
    QFont small = body;
    small.setPointSizeF(points * 0.8);
    QFont bold = body;
    bold.setBold(true);
    QFont caption = bold;
    caption.setPointSizeF(points * captionScale);

    const qreal gap = QFontMetricsF(body, &device).height() * 0.5;
    const qreal width = rect.width();
    qreal y = rect.top();
    painter.setPen(Qt::black);

    // "Frage 3 von 12" on the left, the multiplier on the right.
    const QString heading =
        u"Frage "_s + QString::number(number) + u" von "_s + QString::number(count);
    const QString multiplier = u"Multiplikator: "_s + NumberText::decimal(question.pointModifier());
    // A little room to spare, so that rounding never wraps the multiplier.
    const qreal multiplierWidth = QFontMetricsF(bold, &device).horizontalAdvance(multiplier) * 1.05;
    const qreal headingWidth = qMax<qreal>(width - multiplierWidth - gap, width / 3);
    const qreal headingHeight =
        textBlock(painter, heading, small, rect.left(), y, headingWidth, draw);
    const qreal multiplierHeight =
        textBlock(painter, multiplier, bold, rect.left() + headingWidth + gap, y,
                  width - headingWidth - gap, draw);
    y += qMax(headingHeight, multiplierHeight) + gap;

    y += textBlock(painter, question.Caption(), caption, rect.left(), y, width, draw) + gap;

    // The answers as the board ranks them: place, text, number of people.
    const QFontMetricsF bodyMetrics(body, &device);
    // Room for the widest place and the widest number the rules allow.
    const qreal placeWidth =
        bodyMetrics.horizontalAdvance(QString::number(QuestionRules::maxAnswers) + u". "_s);
    const qreal amountWidth =
        bodyMetrics.horizontalAdvance(u' ' + QString::number(QuestionRules::maxAmount));
    const qreal textWidth = qMax<qreal>(width - placeWidth - amountWidth - gap, width / 3);
    const auto &answers = question.answers();
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const Answer &a = *answers.at(i);
        const QString amount = NumberText::decimal(a.amount);
        if (draw) {
            painter.setFont(body);
            painter.drawText(QRectF(rect.left(), y, placeWidth, bodyMetrics.height()),
                             Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1) + u'.');
            painter.setFont(bold);
            painter.drawText(QRectF(rect.right() - amountWidth - gap, y, amountWidth + gap,
                                    bodyMetrics.height()),
                             Qt::AlignRight | Qt::AlignTop, amount);
        }
        const qreal h =
            textBlock(painter, a.caption, body, rect.left() + placeWidth, y, textWidth, draw);
        y += qMax(h, bodyMetrics.height()) + gap * 0.4;
    }
    if (answers.isEmpty())
        y += textBlock(painter, u"(keine Antworten)"_s, body, rect.left(), y, width, draw);

    y += gap * 0.6;
    if (draw) {
        painter.setPen(QPen(Qt::black, mm(device, 0.3)));
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }
    y += gap * 0.6;
    y += textBlock(painter,
                   u"Summe der Leute: "_s + NumberText::decimal(question.answerAmountCount()), bold,
                   rect.left(), y, width, draw);
    return y - rect.top();
}

// The largest body size from `smallest` up to bodyPoints at which the card
// fits into `rect`, found by bisection; 0 when not even `smallest` fits.
qreal fittingPoints(QPainter &painter, const Question &question, int number, int count,
                    const QRectF &rect, qreal smallest)
{
    auto fits = [&](qreal points) {
        return card(painter, question, number, count, rect, points, false) <= rect.height();
    };
    if (fits(bodyPoints))
        return bodyPoints;
    if (!fits(smallest))
        return 0;
    qreal low = smallest;
    qreal high = bodyPoints;
    while (high - low > 0.25) {
        const qreal middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

void cutLines(QPainter &painter, const QRectF &page)
{
    painter.save();
    QPen pen(Qt::gray, mm(*painter.device(), 0.2), Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(page.center().x(), page.top()),
                     QPointF(page.center().x(), page.bottom()));
    painter.drawLine(QPointF(page.left(), page.center().y()),
                     QPointF(page.right(), page.center().y()));
    painter.restore();
}

} // namespace

bool paint(QPagedPaintDevice &device, const QList<QuestionPtr> &questions)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF page(0, 0, device.width(), device.height());
    const qreal margin = mm(device, marginMm);
    const QSizeF cell(page.width() / 2, page.height() / 2);
    const int count = int(questions.size());

    int slot = 0; // 0 to 3 on the current page; 4 means the page is full
    bool pageUsed = false;
    auto nextPage = [&]() {
        slot = 0;
        pageUsed = false;
        return device.newPage();
    };

    for (int n = 0; n < count; ++n) {
        const Question &question = *questions.at(n);
        if (slot == 4 && !nextPage())
            return false;
        const QRectF cellRect(QPointF(page.left() + (slot % 2) * cell.width(),
                                      page.top() + (slot / 2) * cell.height()),
                              cell);
        const QRectF inner = cellRect.adjusted(margin, margin, -margin, -margin);
        const qreal points = fittingPoints(painter, question, n + 1, count, inner, smallestOnCard);
        if (points > 0) {
            if (slot == 0)
                cutLines(painter, page);
            card(painter, question, n + 1, count, inner, points, true);
            ++slot;
            pageUsed = true;
            continue;
        }
        // Too much text for a quarter of a page: this card takes a whole one.
        if (pageUsed && !nextPage())
            return false;
        const QRectF whole = page.adjusted(margin, margin, -margin, -margin);
        const qreal pagePoints =
            fittingPoints(painter, question, n + 1, count, whole, smallestOnPage);
        card(painter, question, n + 1, count, whole, pagePoints > 0 ? pagePoints : smallestOnPage,
             true);
        slot = 4;
        pageUsed = true;
    }
    return painter.end();
}

} // namespace ModerationCards
