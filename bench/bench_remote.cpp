// The phone as remote control, measured with the real server on loopback and
// the page in Debian's chromium (headless): from a tap on the phone until
// both board views have painted it, from a step at the console until the
// phone shows it, the program's processor time while three phones are
// connected and nothing happens, and how soon the phones are back after
// their connections broke while a guest's script holds and refills as many
// connections as the server takes.
#include "Chromium.h"
#include "ConnectionFlood.h"
#include "ShowBench.h"
#include "board/BeamerControlHolder.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/PcmSoundLibrary.h"
#include "board/ui/beamerControl.h"
#include "common/ui/TWListbox.h"
#include "play/ui/playControl.h"
#include "questions/App.h"
#include "remote/RemoteServer.h"
#include "remote/ui/PanelRound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebSocket>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {
void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool spinUntil(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

double epochMs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QPair<double, double> medianAndMax(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.last()};
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    ShowBench show;
    playControl &panel = show.panel;
    BeamerWindow &board = show.board;

    PanelRound round(panel.round(), panel);
    RemoteServer server(round);
    if (!server.start(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    QObject::connect(&server, &RemoteServer::pairingRequested, &server,
                     [&server](int request) { server.admit(request); });
    Chromium browser;
    if (!browser.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(browser.error()));
        return 1;
    }
    std::vector<std::unique_ptr<ChromiumPage>> phones;
    for (int i = 0; i < 3; ++i) {
        phones.push_back(browser.newPage());
        phones.back()->navigate(server.pageUrl().toString());
        if (!phones.back()->waitFor(
                QStringLiteral("document.body.dataset.connection === 'connected'"))) {
            std::fprintf(stderr, "phone %d was not let in\n", i + 1);
            return 1;
        }
    }
    ChromiumPage &phone = *phones.front();

    // Twenty taps on "Antwort 1" to "Antwort 5", four questions, each picked
    // with its pause spent first; from the release of the finger until both
    // board views have painted.
    PaintCounter previewPaints(panel.beamerControl1->beamerCanvas);
    PaintCounter boardPaints(board.beamerControl1->beamerCanvas);
    QList<double> taps;
    for (int question = 0; question < 4; ++question) {
        panel.round().runPick(question);
        spin(300);
        panel.answerShowTimer_Action();
        spin(100);
        for (int row = 0; row < 5; ++row) {
            const QString selector = QStringLiteral("#answers .answer[data-row='%1']").arg(row);
            const QJsonObject box =
                phone
                    .evaluate(QStringLiteral("(() => { const r = document.querySelector(\"%1\")"
                                             ".getBoundingClientRect(); return {x: r.left + "
                                             "r.width / 2, y: r.top + r.height / 2}; })()")
                                  .arg(selector))
                    .toObject();
            const auto mouse = [&](const char *type) {
                phone.call(QStringLiteral("Input.dispatchMouseEvent"),
                           {{QStringLiteral("type"), QString::fromLatin1(type)},
                            {QStringLiteral("x"), box.value(QStringLiteral("x"))},
                            {QStringLiteral("y"), box.value(QStringLiteral("y"))},
                            {QStringLiteral("button"), QStringLiteral("left")},
                            {QStringLiteral("clickCount"), 1}});
            };
            mouse("mousePressed");
            const int before[2] = {previewPaints.paints, boardPaints.paints};
            QElapsedTimer timer;
            timer.start();
            mouse("mouseReleased");
            spinUntil([&] {
                return previewPaints.paints != before[0] && boardPaints.paints != before[1] &&
                       panel.answersListbox->rows()->cellCheck(row);
            });
            taps << timer.nsecsElapsed() / 1e6;
        }
        panel.leftPointsAdd_Action();
        panel.questionCancelButton_Action();
        spin(50);
    }
    const auto [tapMedian, tapMax] = medianAndMax(taps);
    Bench::report("remote_tap_to_painted_ms", tapMedian, "ms");
    Bench::report("remote_tap_to_painted_max_ms", tapMax, "ms");

    // A step at the console ("Links" with open points) until the phone has
    // shown the new total; the page notes the moment its text changed.
    phone.evaluate(QStringLiteral(
        "window.shownAt = 0; new MutationObserver(() => { window.shownAt = "
        "performance.timeOrigin + performance.now(); }).observe(document.getElementById('left'), "
        "{childList: true, characterData: true, subtree: true}); true"));
    QList<double> toPhone;
    for (int i = 0; i < 20; ++i) {
        panel.setOpenPoints(10 + i);
        spin(100);
        phone.evaluate(QStringLiteral("window.shownAt = 0"));
        const double start = epochMs();
        panel.leftPointsAdd->click();
        double shown = 0;
        spinUntil([&] {
            shown = phone.evaluate(QStringLiteral("window.shownAt")).toDouble();
            return shown > 0;
        });
        toPhone << shown - start;
    }
    const auto [phoneMedian, phoneMax] = medianAndMax(toPhone);
    Bench::report("remote_console_to_phone_ms", phoneMedian, "ms");
    Bench::report("remote_console_to_phone_max_ms", phoneMax, "ms");

    // Three phones connected, nothing happening, for ten seconds.
    panel.questionCancelButton_Action();
    spin(1000);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const double percent = 100.0 * (cpuSeconds() - cpuBefore) / (idle.nsecsElapsed() / 1e9);
    Bench::report("remote_idle_cpu_percent", percent, "%");
    bool allConnected = true;
    for (const auto &p : phones)
        allConnected =
            allConnected &&
            p->evaluate(QStringLiteral("document.body.dataset.connection === 'connected'"))
                .toBool();
    if (!allConnected)
        std::fprintf(stderr, "a phone lost its connection while idle\n");

    // The flood: twelve connections from each of sixteen addresses, refilled
    // as soon as one is closed. Ten times, every phone's connection breaks;
    // from the break until all three are let in again.
    QList<QHostAddress> sources;
    for (int i = 1; i <= 16; ++i)
        sources.append(QHostAddress(QStringLiteral("127.0.3.%1").arg(i)));
    ConnectionFlood flood(server.port(), sources, 12);
    const bool full =
        spinUntil([&] { return server.pendingCount() >= RemoteServer::Limits().maxPending; });
    const auto allBack = [&] {
        for (const PairedPhone &p : server.phones()) {
            if (!server.isConnected(p.id))
                return false;
        }
        return true;
    };
    QList<double> reconnects;
    for (int i = 0; i < 10 && full; ++i) {
        spin(300);
        QElapsedTimer timer;
        timer.start();
        for (QWebSocket *socket : server.findChildren<QWebSocket *>())
            socket->abort();
        spinUntil([&] { return !allBack(); }, 1000);
        spinUntil(allBack, 10000);
        reconnects << timer.nsecsElapsed() / 1e6;
    }
    if (!full || reconnects.isEmpty()) {
        std::fprintf(stderr, "the flood did not fill the server\n");
        return 1;
    }
    Bench::report("remote_reconnect_under_flood_ms", medianAndMax(reconnects).second, "ms");
    phones.clear();
    return allConnected ? 0 : 1;
}
