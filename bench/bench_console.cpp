// One character typed into a game-name field: from the key to the file
// written and both question lists rebuilt, against a bare save.
#include "BenchSupport.h"
#include "board/Sound.h"
#include "common/ui/TWListbox.h"
#include "console/ui/MainWindow.h"
#include "questions/App.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {
class SilentSounds : public SoundLibrary
{
public:
    std::shared_ptr<Sound> open(const QString &) override { return nullptr; }
};

double keystrokeMs(int questions, double *saveMs)
{
    QTemporaryDir folder;
    App app(folder.path());
    app.questions = Bench::germanQuestionSet(questions);
    app.save();
    SilentSounds sounds;
    MainWindow *window = nullptr;
    app.Event_Open([&] {
        window = new MainWindow(ConsoleServices{&sounds, nullptr, {}, {}});
        return window;
    });
    window->prepareQuestions->setSelectedRow(questions / 2);
    window->gameName1Field->setFocus();
    QApplication::processEvents();

    const double ms = Bench::medianMs(15, [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(window->gameName1Field, &key);
    });
    if (!app.gameName1.endsWith(QStringLiteral("aaaa")))
        std::abort(); // the keys must have been taken
    *saveMs = Bench::medianMs(15, [&] { app.save(); });
    delete window;
    return ms;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    double save100 = 0;
    double save10000 = 0;
    Bench::report("keystroke_100_ms", keystrokeMs(100, &save100), "ms");
    const double keystroke10000 = keystrokeMs(10000, &save10000);
    Bench::report("keystroke_10000_ms", keystroke10000, "ms");
    Bench::report("save_for_keystroke_10000_ms", save10000, "ms");
    Bench::report("keystroke_10000_vs_save", keystroke10000 / save10000, "ratio");
    return 0;
}
