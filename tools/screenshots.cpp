// Writes pictures of the board in every mode and of the console, for the
// README and for looking at changes. With --desktop it shows the real
// windows and photographs the whole screen (run it under xvfb-run).
#include "BoardScenes.h"
#include "board/BeamerWindow.h"
#include "board/BoardRenderer.h"
#include "board/Sound.h"
#include "console/German.h"
#include "console/MainWindow.h"
#include "console/TWListbox.h"
#include "console/TechnikCheck.h"
#include "play/playControl.h"
#include "questions/App.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
class SilentSounds : public SoundLibrary
{
public:
    std::shared_ptr<Sound> open(const QString &) override { return nullptr; }
};

bool save(const QImage &image, const QString &file)
{
    std::printf("%s\n", qPrintable(file));
    return image.save(file);
}

void settle(int ms = 300)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool boardPictures(const QString &folder)
{
    for (const auto &[name, setUp] : BoardScenes::all()) {
        BeamerControlHolder holder;
        setUp(holder);
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        BoardRenderer().paint(painter, holder, image.width(), image.height());
        painter.end();
        if (!save(image, folder + QStringLiteral("/board-") + QString::fromLatin1(name) +
                             QStringLiteral(".png")))
            return false;
    }
    QImage picture(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&picture);
    BoardRenderer().paintTestPicture(painter, picture.width(), picture.height());
    painter.end();
    return save(picture, folder + QStringLiteral("/board-testpicture.png"));
}

// The console with the default set, a question selected, then a round in
// play with the board window open.
bool consolePictures(const QString &folder, bool desktop)
{
    QTemporaryDir data;
    App app(data.path());
    SilentSounds sounds;
    MainWindow *window = nullptr;
    app.Event_Open([&] {
        window = new MainWindow(ConsoleServices{&sounds, nullptr, {}, {}});
        return window;
    });
    window->move(0, 0);
    window->prepareQuestions->setSelectedRow(1);
    settle();
    bool ok =
        desktop || save(window->grab().toImage(), folder + QStringLiteral("/console-prepare.png"));

    // A question whose answers the board would cut, marked in the lists,
    // and the pre-show check listing them.
    auto wordy = std::make_shared<Question>();
    wordy->setCaption(QStringLiteral("Was gehört unbedingt auf eine Hochzeit?"));
    wordy->answer(QStringLiteral("Torte"), 38);
    wordy->answer(QStringLiteral("Blumen / Sträuße für die Brautmutter und alle Tanten"), 27);
    wordy->answer(QStringLiteral("Reden der Trauzeugen und der besten Freunde des Paares"), 16);
    wordy->answer(QStringLiteral("Musik"), 12);
    app.questions.prepend(wordy);
    app.QuestionsChanged();
    window->prepareQuestions->setSelectedRow(0);
    settle();
    if (!desktop) {
        ok = ok && save(window->grab().toImage(), folder + QStringLiteral("/console-flagged.png"));
        TechnikCheck *check = window->openTechnikCheck();
        settle();
        ok = ok && save(check->grab().toImage(), folder + QStringLiteral("/technik-check.png"));
        check->close();
    }
    app.questions.removeFirst();
    app.QuestionsChanged();
    window->prepareQuestions->setSelectedRow(1);

    window->mainPanel->setCurrentIndex(1);
    window->playOpenWindow_Action();
    BeamerWindow *board = window->beamerWindow();
    board->move(window->width() + 20, 0);
    playControl &panel = *window->playControl1;
    panel.questionsListbox->setSelectedRow(1);
    panel.questionSelectionChanged(1, 2);
    panel.questionsListbox->rows()->setCellCheck(1, true);
    panel.questionSelectionChanged(1, 2);
    panel.answerShowTimer_Action();
    for (int row : {0, 2}) {
        panel.answersListbox->rows()->setCellCheck(row, true);
        panel.answerSelectionChanged(row, 2);
    }
    panel.setLeftPoints(120);
    panel.leftWrongButton_Action();
    settle();
    if (desktop) {
        ok = save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                  folder + QStringLiteral("/desktop.png"));
    } else {
        ok = ok && save(window->grab().toImage(), folder + QStringLiteral("/console-play.png")) &&
             save(board->grab().toImage(), folder + QStringLiteral("/board-window.png"));
    }
    window->close();
    delete window;
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    installGermanTranslations();
    const QStringList args = QApplication::arguments();
    const bool desktop = args.contains(QStringLiteral("--desktop"));
    const QString folder = args.size() > 1 && !args.last().startsWith(u'-')
                               ? args.last()
                               : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    if (desktop)
        return consolePictures(folder, true) ? 0 : 1;
    return boardPictures(folder) && consolePictures(folder, false) ? 0 : 1;
}
