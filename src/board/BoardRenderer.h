#pragma once

#include "TextImageCache.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class BeamerControlHolder;
struct BoardInvitation;
class QFontMetricsF;
class QPaintDevice;
class QPainter;

// Paints the whole board from the board state onto any painter, scaled to
// W x H logical pixels. Knows nothing of widgets, so it can be tested and
// measured on an image.
class BoardRenderer
{
public:
    static inline const QColor background{8, 8, 8};
    static inline const QColor foreground{163, 169, 102};
    static inline const QColor boxGrey{181, 181, 181};
    static inline const QColor unlitGrey{109, 106, 102};
    static inline const QColor crossRed{255, 0, 0};
    static inline const QString fontFamily = QStringLiteral("Arial");
    // The light margin around the invitation's code, in modules.
    static constexpr int quietModules = 4;
    // Answer rows that would be drawn smaller than this are left out.
    static constexpr double minimumRowPixels = 5;
    // The board the texts are fitted to while no board window is open.
    static constexpr QSize standardBoard{1920, 1080};

    // Where the answer rows stand on a W x H board (the row font set).
    struct AnswerColumns
    {
        int margin = 0;      // left edge of the row numbers
        int textStart = 0;   // left edge of the answer texts
        int textWidth = 0;   // room for an answer text
        int amountStart = 0; // left edge of the amounts
    };

    // Paints every layer of the current mode; nothing carries over between
    // calls except the measurement statistics below.
    void paint(QPainter &painter, const BeamerControlHolder &holder, int W, int H);

    // Paints, where nobody sees it, the answer board as it will look once
    // answers are uncovered and crosses shown, so that the large texts are
    // ready when the host uncovers them. Meant for the pause of the
    // multiplier screen.
    void warmUp(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    // The same in pieces, each a small part of the work (one answer's texts,
    // one count of crosses), so that a view can spread it over several turns
    // of its event loop and never hold up its thread for long. All pieces,
    // in any order, do what warmUp() does.
    static constexpr int warmUpPieces = 5 + 3;
    void warmUpPiece(QPainter &painter, const BeamerControlHolder &holder, int W, int H, int piece);

    // Rasterises, where nobody sees it, the large texts the board may show
    // next at W x H, so that no first paint has to: the large crosses, the
    // title lines, the multiplier texts of `multipliers`, and the answer
    // board as it first shows with the holder's question.
    void prepare(QPainter &painter, const BeamerControlHolder &holder, int W, int H,
                 const QList<QString> &multiplierTexts = {});
    // The same in pieces of one board each (the title, each multiplier text,
    // the answer board with 0 to 3 crosses), for a view that spreads them
    // over several turns of its event loop.
    static int preparePieces(const QList<QString> &multiplierTexts)
    {
        return int(1 + multiplierTexts.size() + 4);
    }
    void preparePiece(QPainter &painter, const BeamerControlHolder &holder, int W, int H,
                      const QList<QString> &multiplierTexts, int piece);

    // What prepare() and warmUp() paint on: the pixel ratio and resolution
    // of the board's device, so that the kept texts are the ones its paints
    // look up, but a single pixel large. Only the kept texts matter; filling
    // a 4K scratch board again and again would push the board's own pixels
    // and the kept texts out of the processor's caches just before they are
    // painted.
    static QImage scratchFor(const QPaintDevice &board);

    // The test picture for the venue: five long answers, every cross lit,
    // three-digit scores, and a thin frame on the outermost pixels that
    // shows whether the projector cuts the edges.
    static void setUpTestPicture(BeamerControlHolder &holder);
    void paintTestPicture(QPainter &painter, int W, int H);

    // Fits answer texts to the text column of one board size exactly as the
    // paint does: shortened with "…" where a text is too wide.
    class AnswerFitter
    {
    public:
        explicit AnswerFitter(QSize board);
        QString fit(const QString &text) const;
        QSize board() const { return mboard; }

    private:
        QSize mboard;
        QImage mdevice; // measures as a screen of 96 dpi does
        QFont mfont;
        int mwidth = 0;
    };

    // The answer text as a board of that size shows it in its row.
    static QString answerTextOnBoard(const QString &text, QSize board)
    {
        return AnswerFitter(board).fit(text);
    }
    static bool boardCutsAnswer(const QString &text, QSize board)
    {
        return answerTextOnBoard(text, board) != text;
    }

    // Draws `text` centred in a canvas `canvasWidth` wide on baseline y,
    // lowering the font size until it fits. Leaves the reduced size set.
    void drawTextCenter(QPainter &painter, int canvasWidth, const QString &text, int y);

    // Width measurements made by the last drawTextCenter call.
    int lastFitMeasurements() const { return mlastFitMeasurements; }

    // Font size in board units (one unit = one logical pixel of the device).
    float fontSize() const { return mfontSize; }
    void setFontSize(QPainter &painter, float size);

private:
    void paintTitleScreen(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    void paintMultiplierScreen(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    void paintInvitation(QPainter &painter, const BoardInvitation &invitation, int W, int H);
    void paintAnswerBoard(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    void paintLargeCrosses(QPainter &painter, const BeamerControlHolder &holder, int W, int H);
    AnswerColumns answerColumns(QPainter &painter, int W, int H);
    static QString fitToColumn(const QFontMetricsF &metrics, const QString &text, int width);
    void drawPoints(QPainter &painter, qint64 value, int slot, int W, int H);
    double textWidth(QPainter &painter, const QString &text) const;
    void drawText(QPainter &painter, const QPointF &position, const QString &text);

    TextImageCache mtextImages;
    float mfontSize = 12;
    int mlastFitMeasurements = 0;
};
