// Writes pictures of the board in every mode (and, with --windows, of the
// real windows) for the README and for looking at changes.
#include "BoardScenes.h"
#include "board/BoardRenderer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString folder = args.size() > 1 ? args.at(1) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    for (const auto &[name, setUp] : BoardScenes::all()) {
        BeamerControlHolder holder;
        setUp(holder);
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        BoardRenderer().paint(painter, holder, image.width(), image.height());
        painter.end();
        const QString file = folder + QStringLiteral("/board-") + QString::fromLatin1(name) + QStringLiteral(".png");
        if (!image.save(file))
            return 1;
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
