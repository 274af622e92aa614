#pragma once

#include <QByteArray>
#include <QObject>

class App;
class MainWindow;
class QSocketNotifier;

// The ways the program is ended without the host's quit: a shutdown or
// systemd (SIGTERM), a closed terminal (SIGHUP), Ctrl+C (SIGINT), the end of
// the desktop session, and the display's connection lost. None of them can
// wait for a question, so each keeps the set instead: the write in flight
// lands, and a set that is still not stored is written aside
// (App::keepUnstoredSet) before the program ends. The round file stays, so
// the next start offers the round back. A normal quit is left to the
// console, which asks.
//
// The signal handler only writes the signal's number into a pipe; the work
// runs on the event loop (also inside a question the program is asking).
// One at a time per process.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    SessionEnd(App &app, MainWindow &console, QObject *parent = nullptr);
    // Puts the signals' earlier handling back.
    ~SessionEnd() override;

    // True once the program is ending this way: no question, no end of the
    // round.
    bool ended() const { return mended; }

    // Keeps the set and leaves every event loop.
    void end();

    // How long the end waits for a write in flight before it writes the set
    // aside: well within the seconds a shutdown grants.
    static constexpr int writeWaitMs = 2000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readSignal();
    void keepTheSet();
    friend void keepTheSetAtExit();

    App &mapp;
    MainWindow &mconsole;
    QSocketNotifier *mnotifier = nullptr;
    bool mended = false;
    bool mconsoleClosed = false;
    bool mhostDecided = false; // the host answered the quit question at the session's end
    QByteArray mkeptSet;       // the set last written aside
};
