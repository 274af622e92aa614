#include "SessionEnd.h"

#include "console/ui/MainWindow.h"
#include "console/ui/Quitting.h"
#include "questions/App.h"
#include "questions/QuestionSetFile.h"

#include <QApplication>
#include <QDir>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr std::array endingSignals = {SIGTERM, SIGHUP, SIGINT};
std::array<struct sigaction, endingSignals.size()> earlierActions{};
int signalPipe[2] = {-1, -1}; // made once, kept for the process's life
SessionEnd *current = nullptr;

// Only what is safe in a signal handler: one write into the pipe.
void onEndingSignal(int signal)
{
    const int savedErrno = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}
} // namespace

// The display's connection lost: the platform ends the process with exit()
// at once, from inside the event loop. What exit() still runs keeps the set.
void keepTheSetAtExit()
{
    if (current && !current->mended) {
        current->mended = true;
        current->keepTheSet();
    }
}

SessionEnd::SessionEnd(App &app, MainWindow &console, QObject *parent)
    : QObject(parent), mapp(app), mconsole(console)
{
    Q_ASSERT(!current);
    current = this;
    static const bool atExitKept = std::atexit(keepTheSetAtExit) == 0;
    if (!atExitKept)
        qWarning("The set cannot be kept when the display's connection is lost.");

    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qWarning("No pipe for the signals that end the program: they end it at once.");
    if (signalPipe[0] >= 0) {
        mnotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(mnotifier, &QSocketNotifier::activated, this, &SessionEnd::readSignal);
        for (size_t i = 0; i < endingSignals.size(); ++i) {
            struct sigaction action = {};
            action.sa_handler = onEndingSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(endingSignals[i], &action, &earlierActions[i]);
        }
    }

    connect(&console, &MainWindow::closed, this, [this] { mconsoleClosed = true; });
    qApp->installEventFilter(this);

#if QT_CONFIG(sessionmanager)
    // The desktop session ends: the same question as at quit where the
    // session allows one, the set kept aside where it does not.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        mhostDecided = false;
        if (!mapp.hasUnstoredChanges())
            return;
        if (!manager.allowsInteraction()) {
            keepTheSet();
            return;
        }
        const bool mayEnd = Quitting::unstoredChangesMayGo(mconsole);
        manager.release();
        if (mayEnd)
            mhostDecided = true;
        else
            manager.cancel();
    });
#endif
}

SessionEnd::~SessionEnd()
{
    if (current == this)
        current = nullptr;
    if (mnotifier) {
        for (size_t i = 0; i < endingSignals.size(); ++i)
            ::sigaction(endingSignals[i], &earlierActions[i], nullptr);
        readSignal(); // one that came meanwhile is dropped, not left for a later run
    }
}

void SessionEnd::readSignal()
{
    char numbers[16];
    bool received = false;
    while (::read(signalPipe[0], numbers, sizeof numbers) > 0)
        received = true;
    if (received && current == this)
        end();
}

bool SessionEnd::eventFilter(QObject *watched, QEvent *event)
{
    // The session manager's end (and any quit from outside) arrives as a
    // quit of the application while the console is still open; the
    // program's own quit comes only after the console has closed.
    if (watched == qApp && event->type() == QEvent::Quit && !mconsoleClosed) {
        end();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SessionEnd::end()
{
    if (mended)
        return;
    mended = true;
    if (!mhostDecided)
        keepTheSet();
    QCoreApplication::exit(0);
}

void SessionEnd::keepTheSet()
{
    // The session's end may come as a request to save and then as a quit:
    // the same set is written aside once.
    const QByteArray set = QuestionSetFile::toBytes(mapp.questions, mapp.gameName1, mapp.gameName2);
    if (set == mkeptSet)
        return;
    const QString aside = mapp.keepUnstoredSet(writeWaitMs);
    if (aside.isEmpty())
        return;
    mkeptSet = set;
    qWarning().noquote() << u"Die Fragensammlung war nicht gespeichert und liegt jetzt unter"_s
                         << QDir::toNativeSeparators(aside);
}
