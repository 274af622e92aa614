// Painting the board at projector sizes, against the floor of filling the
// same surface once.
#include "BenchSupport.h"
#include "BoardScenes.h"
#include "board/BoardRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    int maxMeasurements = 0;
    double worst2160 = 0;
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
            BoardRenderer renderer;
            const double first = Bench::medianMs(1, [&] {
                QPainter painter(&image);
                renderer.paint(painter, holder, width, height);
            });
            Bench::report(QByteArray("paint_first_") + name + '_' + h + "_ms", first, "ms");
            const double ms = Bench::medianMs(21, [&] {
                QPainter painter(&image);
                renderer.paint(painter, holder, width, height);
            });
            maxMeasurements = std::max(maxMeasurements, renderer.lastFitMeasurements());
            Bench::report(QByteArray("paint_") + name + '_' + h + "_ms", ms, "ms");
            if (height == 2160)
                worst2160 = std::max(worst2160, ms);
        }
        if (height == 2160)
            fill2160 = fill;
    }
    Bench::report("paint_worst_2160_vs_fill", worst2160 / fill2160, "ratio");
    Bench::report("fit_measurements_max", maxMeasurements, "count");
    return 0;
}
