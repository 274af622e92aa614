/*
 * Starts the console program. It sets the application identity and German translations, builds the
 * question set app, the sound library and the network manager, and bundles them with the update
 * and homepage links into ConsoleServices. App gets a callback that creates the main window and
 * records the pointer. The window is deleted after the event loop returns.
 */
#include "BuildConfig.h"
#include "board/MediaSoundLibrary.h"
#include "console/German.h"
#include "console/MainWindow.h"
#include "play/playControl.h"
#include "questions/App.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Regiemonitor"_s);
    QApplication::setApplicationVersion(App::version());
    QGuiApplication::setDesktopFileName(QString::fromUtf16(BuildConfig::identifier));
    installGermanTranslations();

    App app(App::defaultDataFolder());
    MediaSoundLibrary sounds(MediaSoundLibrary::defaultFolder());
    QNetworkAccessManager network;
    const ConsoleServices services{&sounds, &network, QUrl(QString::fromUtf16(BuildConfig::updateUrl)),
                                   QUrl(QString::fromUtf16(BuildConfig::homepageUrl))};
    MainWindow *window = nullptr;
    app.Event_Open([&] {
        // The window is kept here so that it can be deleted after exec returns. services outlives
        // it because both live in main.
        window = new MainWindow(services);
        return window;
    });
    // Once the console shows, get the sound system ready for the first cue.
    QTimer::singleShot(0, window->playControl1, &playControl::preloadSounds);
    const int result = QApplication::exec();
    delete window;
    return result;
}
