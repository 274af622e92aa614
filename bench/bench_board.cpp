// Painting the board at projector sizes, against the floor of filling the
// same surface once.
#include "BenchSupport.h"
#include "BoardScenes.h"
#include "board/BoardRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    int maxMeasurements = 0;
    double worst2160 = 0;
    double firstWorst2160 = 0;
    double fill2160 = 0;
    double worstBackToBack2160 = 0;
    double fillBackToBack2160 = 0;
    // What the view does on the user-interface thread while the board
    // shows the scene before: preparing and warming up a fresh renderer.
    double prepareWorst2160 = 0;
    // The longest single piece of that work, which is what the thread
    // stands still for at once.
    std::map<int, double> pieceWorst;

    // Every paint and the floor are timed as a board paints: one a frame
    // (Bench::medianMsPerFrame). The figures marked back_to_back repeat the
    // same paint without a pause, with the image kept in the caches.
    for (int height : {1080, 2160}) {
        const int width = height * 16 / 9;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        const QByteArray h = QByteArray::number(height);
        const auto fillOnce = [&] {
            QPainter painter(&image);
            painter.fillRect(QRectF(0, 0, width, height), BoardRenderer::background);
        };

        const double fill = Bench::medianMsPerFrame(21, fillOnce);
        Bench::report("fill_" + h + "_ms", fill, "ms");
        const double fillBackToBack = Bench::medianMs(21, fillOnce);
        Bench::report("fill_" + h + "_back_to_back_ms", fillBackToBack, "ms");

        for (const auto &[name, setUp] : BoardScenes::all()) {
            BeamerControlHolder holder;
            setUp(holder);
            // The first paint after what a board view does before the scene
            // shows (it prepares when it gets its size or its titles, and
            // during the multiplier pause for the answer board); the median
            // over several fresh views, since one paint is easily disturbed.
            std::unique_ptr<BoardRenderer> fresh;
            QList<double> firsts;
            QList<double> preparations;
            QList<double> pieces;
            for (int run = 0; run < 9; ++run) {
                fresh = std::make_unique<BoardRenderer>();
                // Timed piece by piece, as the view runs them, one a turn of
                // its event loop: the sum, and the longest piece.
                QImage scratch = BoardRenderer::scratchFor(image);
                QPainter painter(&scratch);
                const QList<QString> multipliers = {BeamerControlHolder::multiplierText(2)};
                double sum = 0;
                double longest = 0;
                const auto piece = [&](const std::function<void()> &work) {
                    const double ms = Bench::medianMs(1, work);
                    sum += ms;
                    longest = std::max(longest, ms);
                };
                for (int p = 0; p < BoardRenderer::preparePieces(multipliers); ++p)
                    piece([&] {
                        fresh->preparePiece(painter, holder, width, height, multipliers, p);
                    });
                for (int p = 0; p < BoardRenderer::warmUpPieces; ++p)
                    piece([&] { fresh->warmUpPiece(painter, holder, width, height, p); });
                preparations << sum;
                pieces << longest;
                firsts << Bench::medianMsPerFrame(1, [&] {
                    QPainter painter(&image);
                    fresh->paint(painter, holder, width, height);
                });
            }
            std::sort(preparations.begin(), preparations.end());
            std::sort(pieces.begin(), pieces.end());
            pieceWorst[height] = std::max(pieceWorst[height], pieces.at(pieces.size() / 2));
            if (height == 2160)
                prepareWorst2160 =
                    std::max(prepareWorst2160, preparations.at(preparations.size() / 2));
            std::sort(firsts.begin(), firsts.end());
            const double first = firsts.at(firsts.size() / 2);
            BoardRenderer &renderer = *fresh;
            Bench::report(QByteArray("paint_first_") + name + '_' + h + "_ms", first, "ms");
            const auto paintOnce = [&] {
                QPainter painter(&image);
                renderer.paint(painter, holder, width, height);
            };
            const double ms = Bench::medianMsPerFrame(21, paintOnce);
            maxMeasurements = std::max(maxMeasurements, renderer.lastFitMeasurements());
            Bench::report(QByteArray("paint_") + name + '_' + h + "_ms", ms, "ms");
            if (height == 2160) {
                worst2160 = std::max(worst2160, ms);
                firstWorst2160 = std::max(firstWorst2160, first);
                worstBackToBack2160 = std::max(worstBackToBack2160, Bench::medianMs(21, paintOnce));
            }
        }
        if (height == 2160) {
            fill2160 = fill;
            fillBackToBack2160 = fillBackToBack;
        }
    }
    Bench::report("prepare_worst_2160_ms", prepareWorst2160, "ms");
    Bench::report("prepare_piece_worst_1080_ms", pieceWorst[1080], "ms");
    Bench::report("prepare_piece_worst_2160_ms", pieceWorst[2160], "ms");
    Bench::report("paint_first_worst_2160_ms", firstWorst2160, "ms");
    Bench::report("paint_worst_2160_ms", worst2160, "ms");
    Bench::report("paint_first_worst_2160_vs_fill", firstWorst2160 / fill2160, "ratio");
    Bench::report("paint_worst_2160_vs_fill", worst2160 / fill2160, "ratio");
    Bench::report("paint_first_worst_2160_vs_steady", firstWorst2160 / worst2160, "ratio");
    Bench::report("paint_worst_2160_back_to_back_ms", worstBackToBack2160, "ms");
    Bench::report("paint_worst_2160_back_to_back_vs_fill", worstBackToBack2160 / fillBackToBack2160,
                  "ratio");

    // Putting a question on the board: the preparation during the
    // multiplier screen, then the first paint of its answer board, with a
    // fresh renderer. A hand-edited question may hold thousands of answers.
    {
        const int width = 1920;
        const int height = 1080;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        double five = 0;
        for (int answers : {5, 12, 100, 5000}) {
            auto question = std::make_shared<Question>();
            for (int i = 0; i < answers; ++i)
                question->answer(QStringLiteral("Antwort Nummer %1 aus der Umfrage").arg(i),
                                 100 - i);
            BeamerControlHolder holder;
            holder.question = question;
            holder.setState(BeamerControlHolder::MultiplierScreen);
            const double ms = Bench::medianMs(5, [&] {
                BoardRenderer renderer;
                {
                    // Where the board view warms up: see BoardRenderer::scratchFor.
                    QImage scratch = BoardRenderer::scratchFor(image);
                    QPainter painter(&scratch);
                    renderer.warmUp(painter, holder, width, height);
                }
                holder.setState(BeamerControlHolder::AnswerBoard);
                QPainter painter(&image);
                renderer.paint(painter, holder, width, height);
                holder.setState(BeamerControlHolder::MultiplierScreen);
            });
            Bench::report("put_question_" + QByteArray::number(answers) + "_answers_1080_ms", ms,
                          "ms");
            if (answers == 5)
                five = ms;
            else
                Bench::report("put_question_" + QByteArray::number(answers) + "_vs_5", ms / five,
                              "ratio");
        }
    }
    // An answer of a megabyte from an older file, uncovered.
    {
        const int width = 1920;
        const int height = 1080;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        auto question = std::make_shared<Question>();
        question->answer(QString(1 << 20, QLatin1Char('a')), 40);
        question->answer(QStringLiteral("Torte"), 30);
        BeamerControlHolder holder;
        holder.question = question;
        holder.setState(BeamerControlHolder::AnswerBoard);
        BoardRenderer renderer;
        const double ms = Bench::medianMs(5, [&] {
            question->answers(0)->visible = !question->answers(0)->visible;
            QPainter painter(&image);
            renderer.paint(painter, holder, width, height);
        });
        Bench::report("uncover_long_answer_1080_ms", ms, "ms");
    }
    Bench::report("fit_measurements_max", maxMeasurements, "count");
    return 0;
}
