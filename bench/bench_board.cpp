// Painting the board at projector sizes, against the floor of filling the
// same surface once.
#include "BenchSupport.h"
#include "BoardScenes.h"
#include "board/BoardRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    int maxMeasurements = 0;
    double worst2160 = 0;
    double firstWorst2160 = 0;
    double fill2160 = 0;

    for (int height : {1080, 2160}) {
        const int width = height * 16 / 9;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        const QByteArray h = QByteArray::number(height);

        const double fill = Bench::medianMs(21, [&] {
            QPainter painter(&image);
            painter.fillRect(QRectF(0, 0, width, height), BoardRenderer::background);
        });
        Bench::report("fill_" + h + "_ms", fill, "ms");

        for (const auto &[name, setUp] : BoardScenes::all()) {
            BeamerControlHolder holder;
            setUp(holder);
            // The first paint after what a board view does before the scene
            // shows (it prepares when it gets its size or its titles, and
            // during the multiplier pause for the answer board); the median
            // over several fresh views, since one paint is easily disturbed.
            std::unique_ptr<BoardRenderer> fresh;
            QList<double> firsts;
            for (int run = 0; run < 9; ++run) {
                fresh = std::make_unique<BoardRenderer>();
                {
                    QImage scratch(width, height, QImage::Format_ARGB32_Premultiplied);
                    QPainter painter(&scratch);
                    fresh->prepare(painter, holder, width, height,
                                   {BeamerControlHolder::multiplierText(2)});
                    fresh->warmUp(painter, holder, width, height);
                }
                firsts << Bench::medianMs(1, [&] {
                    QPainter painter(&image);
                    fresh->paint(painter, holder, width, height);
                });
            }
            std::sort(firsts.begin(), firsts.end());
            const double first = firsts.at(firsts.size() / 2);
            BoardRenderer &renderer = *fresh;
            Bench::report(QByteArray("paint_first_") + name + '_' + h + "_ms", first, "ms");
            const double ms = Bench::medianMs(21, [&] {
                QPainter painter(&image);
                renderer.paint(painter, holder, width, height);
            });
            maxMeasurements = std::max(maxMeasurements, renderer.lastFitMeasurements());
            Bench::report(QByteArray("paint_") + name + '_' + h + "_ms", ms, "ms");
            if (height == 2160) {
                worst2160 = std::max(worst2160, ms);
                firstWorst2160 = std::max(firstWorst2160, first);
            }
        }
        if (height == 2160)
            fill2160 = fill;
    }
    Bench::report("paint_first_worst_2160_ms", firstWorst2160, "ms");
    Bench::report("paint_worst_2160_ms", worst2160, "ms");
    Bench::report("paint_first_worst_2160_vs_fill", firstWorst2160 / fill2160, "ratio");
    Bench::report("paint_worst_2160_vs_fill", worst2160 / fill2160, "ratio");
    Bench::report("fit_measurements_max", maxMeasurements, "count");
    return 0;
}
