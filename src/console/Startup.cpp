/*
 * Sets the application's name, version and German texts, builds the shared services on the stack,
 * lets the App open the main window through a factory, then runs the event loop until the program
 * quits.
 */
#include "Startup.h"

#include "BuildConfig.h"
#include "German.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "board/MediaSoundLibrary.h"
#include "play/playControl.h"
#include "questions/App.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

int runProgram(QApplication &application, const QString &dataFolder,
               const std::function<void()> &whenShown)
{
    QApplication::setApplicationName(u"Regiemonitor"_s);
    QApplication::setApplicationVersion(App::version());
    QGuiApplication::setDesktopFileName(QString::fromUtf16(BuildConfig::identifier));
    installGermanTranslations();

    App app(dataFolder, &MessageBox::showOver);
    MediaSoundLibrary sounds(MediaSoundLibrary::defaultFolder());
    QNetworkAccessManager network;
    const ConsoleServices services{&sounds, &network,
                                   QUrl(QString::fromUtf16(BuildConfig::updateUrl)),
                                   QUrl(QString::fromUtf16(BuildConfig::homepageUrl))};
    // Declared after the services and the App, so the window is destroyed before them when the
    // function returns.
    std::unique_ptr<MainWindow> window;
    app.Event_Open([&] {
        window = std::make_unique<MainWindow>(services);
        return window.get();
    });
    // Once the console shows, get the sound system ready for the first cue.
    QTimer::singleShot(0, window->playControl1, &playControl::preloadSounds);
    // Queued after the preload timer, so whenShown runs once the event loop is turning, after the
    // sounds are asked to load.
    if (whenShown)
        QTimer::singleShot(0, &application, whenShown);
    return QApplication::exec();
}
