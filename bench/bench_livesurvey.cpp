// The live survey under a crowd: 300 simulated phones on loopback (each from
// an address of its own, on a thread of their own) load the guests' page and
// send five answers, all at once, while the console's window counts them.
// Measured: the time until all 1,500 answers are counted in the window and
// how many were lost, the longest stall of the console's event loop during
// the burst, the program's memory growth over it, and, with Debian's
// chromium, the time from "Absenden" to "angekommen" on the page.
#include "Chromium.h"
#include "StallWatchdog.h"
#include "board/BeamerControlHolder.h"
#include "survey/GuestServer.h"
#include "survey/SurveyModel.h"
#include "survey/ui/LiveSurveyWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include <time.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// These two constants set the burst's size: 300 phones with 5 answers each gives the 1,500 answers
// that crowd() expects to see counted in the window.
constexpr int phoneCount = 300;
constexpr int questionCount = 5;

// Draws `bytes` random bytes and returns them base64url-encoded without padding, so 16 bytes
// become a 22-character guest id and 32 bytes a 43-character secret; both are fresh for every
// phone.
QByteArray randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Reports the processor time of the calling thread in milliseconds. It is only called from the
// ticker on the console's thread, so it measures that thread's own work.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Reads the VmRSS line of /proc/self/status, which is given in kB. For example, "VmRSS:   204800
// kB" gives 204800 / 1024 = 200.0 MB, because stod skips the leading blanks and stops at " kB". It
// returns 0 if no such line is found.
double rssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// One phone: the page, its script and style, the questions, then the
// answers, one request after the other on one connection.
class Phone : public QObject
{
public:
    // Every request is built up front, so the burst itself does no JSON work. The answers cycle
    // through the six words from the phone's index: phone 2 sends Sekt, Tanz, Rede, Brautstrauß,
    // Torte.
    Phone(int index, quint16 port, QByteArray survey, std::atomic<int> &told,
          std::atomic<int> &failed)
        : mport(port), mtold(told), mfailed(failed)
    {
        QStringList answers;
        static const QStringList words = {u"Torte"_s, u"Kuchen"_s, u"Sekt"_s,
                                          u"Tanz"_s,  u"Rede"_s,   u"Brautstrauß"_s};
        for (int q = 0; q < questionCount; ++q)
            answers.append(words.at((index + q) % words.size()));
        const QByteArray body =
            QJsonDocument(QJsonObject{{u"survey"_s, QString::fromLatin1(survey)},
                                      {u"guest"_s, QString::fromLatin1(randomText(16))},
                                      {u"secret"_s, QString::fromLatin1(randomText(32))},
                                      {u"answers"_s, QJsonArray::fromStringList(answers)}})
                .toJson(QJsonDocument::Compact);
        for (const char *path : {"/", "/gast.js", "/gast.css", "/stand"})
            mrequests.append(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        mrequests.append("POST /antworten HTTP/1.1\r\nHost: x\r\nContent-Type: "
                         "application/json\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
        maddress = QHostAddress(u"127.0.%1.%2"_s.arg(10 + index / 200).arg(index % 200 + 1));
        // The first request goes out once the socket connects. Every later request is sent from
        // read(), and only after the previous response is complete, so at most one request is
        // outstanding.
        connect(msocket, &QTcpSocket::connected, this, [this] { next(); });
        connect(msocket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(msocket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
    }
    // Must run on the phones' thread, where the socket lives. Binding before connecting makes the
    // connection come from this phone's address.
    void start()
    {
        msocket->bind(maddress);
        msocket->connectToHost(QHostAddress::LocalHost, mport);
    }

private:
    void next()
    {
        if (mstep < mrequests.size())
            msocket->write(mrequests.at(mstep));
    }
    // Collects bytes until the header, the blank line (4 bytes) and Content-Length bytes of body
    // are all in. Only then is the response judged and removed from the buffer.
    void read()
    {
        mbuffer += msocket->readAll();
        const qsizetype end = mbuffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qsizetype lengthAt = mbuffer.indexOf("Content-Length: ");
        const qsizetype length =
            mbuffer.mid(lengthAt + 16, mbuffer.indexOf('\r', lengthAt) - lengthAt - 16)
                .toLongLong();
        if (mbuffer.size() < end + 4 + length)
            return;
        // Any status other than 200 ends the phone as refused, and its remaining requests are
        // never sent.
        const bool ok = mbuffer.startsWith("HTTP/1.1 200");
        mbuffer.remove(0, end + 4 + length);
        if (!ok) {
            finish(false);
            return;
        }
        // mstep reaches the request count only after the response to the POST of the answers, so
        // "told" means the server accepted that phone's five answers.
        if (++mstep == mrequests.size()) {
            finish(true);
            return;
        }
        next();
    }
    // Only the first call counts, so a later error on the same socket cannot count the phone
    // twice. The counters are atomic because the phones' thread increments them while the console
    // thread reads them.
    void finish(bool ok)
    {
        if (mdone)
            return;
        mdone = true;
        (ok ? mtold : mfailed) += 1;
        msocket->abort();
    }

    quint16 mport;
    std::atomic<int> &mtold;
    std::atomic<int> &mfailed;
    QTcpSocket *msocket = new QTcpSocket(this); // moves to the phones' thread with its phone
    QHostAddress maddress;
    QList<QByteArray> mrequests;
    QByteArray mbuffer;
    int mstep = 0;
    bool mdone = false;
};

// Runs the console's events in slices of at most 5 ms until `done` holds or `ms` have passed. It
// returns done() once more, so a condition met just at the timeout still counts.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

int countedInWindow(LiveSurveyWindow &w)
{
    int total = 0;
    for (int q = 0; q < questionCount; ++q)
        total += w.model(q)->countedTotal();
    return total;
}

void crowd(LiveSurveyWindow &w)
{
    const quint16 port = w.server()->port();
    const QByteArray survey = w.survey()->data().surveyId;
    std::atomic<int> told = 0;
    std::atomic<int> failed = 0;
    QThread phones;
    phones.start();
    std::vector<std::unique_ptr<Phone>> crowd;
    // Phones are created on the console thread and then moved. Their sockets are children, so they
    // move with them.
    for (int i = 0; i < phoneCount; ++i) {
        crowd.push_back(std::make_unique<Phone>(i, port, survey, told, failed));
        crowd.back()->moveToThread(&phones);
    }
    // The console's event loop, watched every millisecond.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    // The console thread's own processor time in that gap: a gap the thread
    // spent waiting for a core is the machine's load, not the program's work.
    double lastCpu = threadCpuMs();
    double stallCpu = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    // Records the longest gap between two ticks together with the thread's processor time spent in
    // that gap. For example, ticks at 100 ms and 140 ms give a 40 ms stall; if 3 ms of processor
    // time were used meanwhile, the rest was spent waiting.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double cpu = threadCpuMs();
        if (clock.elapsed() - lastTick > longestStall) {
            longestStall = clock.elapsed() - lastTick;
            stallCpu = cpu - lastCpu;
        }
        lastTick = clock.elapsed();
        lastCpu = cpu;
    });
    const double rssBefore = rssMb();
    StallWatchdog watchdog;
    ticker.start();
    // The clock restarts here so that lastTick = 0 lines up with the start of the burst and the
    // first gap is not inflated by setup.
    clock.restart();
    for (auto &phone : crowd)
        QMetaObject::invokeMethod(phone.get(), [p = phone.get()] { p->start(); });
    const int expected = phoneCount * questionCount;
    // The wait ends once every phone has finished and the window shows five answers per accepted
    // phone. Answers of refused phones are not waited for. The limit is 120 s.
    spinUntil(
        [&] { return told + failed >= phoneCount && countedInWindow(w) >= told * questionCount; },
        120000);
    const qint64 allCounted = clock.elapsed();
    const StallWatchdog::Stall worst = watchdog.longest();
    ticker.stop();
    const double rssAfter = rssMb();
    for (auto &phone : crowd)
        QMetaObject::invokeMethod(phone.get(), [p = phone.get()] { p->deleteLater(); });
    // Releasing hands ownership to the queued deleteLater calls, so the unique_ptrs do not destroy
    // the phones from the console thread.
    for (auto &phone : crowd)
        (void)phone.release(); // deleted on their thread
    phones.quit();
    phones.wait();
    // What one refresh of the window costs with every answer in.
    qint64 longestRefresh = 0;
    // Times ten refreshes with all answers in and keeps the slowest, in microseconds.
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer refresh;
        refresh.start();
        w.refresh();
        longestRefresh = std::max(longestRefresh, refresh.nsecsElapsed() / 1000);
    }
    const int counted = countedInWindow(w);
    // "lost" is expected minus counted, so it includes the answers of refused phones.
    std::printf("BENCH survey_live_300_ms %lld ms (%d of %d answers counted, %d lost, %d phones "
                "refused)\n",
                static_cast<long long>(allCounted), counted, expected, expected - counted,
                failed.load());
    std::printf("BENCH survey_live_stall_ms %lld ms (longest gap of a 1 ms timer, %.1f ms of it "
                "on the console's thread; one refresh of the window with every answer: %lld us)\n",
                static_cast<long long>(longestStall), stallCpu,
                static_cast<long long>(longestRefresh));
    std::printf("  the longest step of the console's thread: %.1f ms in %s\n", worst.ms,
                qPrintable(worst.where));
    std::printf("BENCH survey_live_rss_mb %.1f MB (%.1f before, %.1f after)\n",
                rssAfter - rssBefore, rssBefore, rssAfter);
    std::fflush(stdout);
}

void answerTimes(LiveSurveyWindow &w)
{
    Chromium browser;
    if (!browser.error().isEmpty()) {
        std::printf("BENCH survey_live_answer_ms skipped (%s)\n", qPrintable(browser.error()));
        return;
    }
    // The page is opened at a phone-sized viewport of 390×844.
    auto page = browser.newPage({390, 844});
    page->navigate(w.server()->pageUrl().toString());
    // Timing only starts once the page has built all five answer fields. Otherwise this
    // measurement is skipped.
    if (!page->waitFor(u"document.querySelectorAll('#questions input').length === 5"_s)) {
        std::printf("BENCH survey_live_answer_ms skipped (the page did not load)\n");
        return;
    }
    // Twenty sends of one guest, each from the button's click until the page
    // says "angekommen", timed in the page.
    const QJsonValue times = page->evaluate(uR"((async () => {
        const status = document.getElementById('status');
        const times = [];
        for (let i = 0; i < 20; ++i) {
            document.querySelectorAll('#questions input').forEach((f, q) => {
                f.value = 'Antwort ' + i + '-' + q;
            });
            status.textContent = '';
            const start = performance.now();
            document.getElementById('send').click();
            while (!status.textContent.includes('angekommen'))
                await new Promise(r => setTimeout(r, 0));
            times.push(performance.now() - start);
        }
        return times;
    })())"_s);
    QList<double> list;
    for (const QJsonValue &v : times.toArray())
        list.append(v.toDouble());
    if (list.isEmpty()) {
        std::printf("BENCH survey_live_answer_ms failed\n");
        return;
    }
    // After sorting, element size/2 is the median (element 10 of 20 sends) and the last element is
    // the maximum.
    std::sort(list.begin(), list.end());
    std::printf("BENCH survey_live_answer_ms %.1f ms median (max %.1f ms, %lld sends)\n",
                list.at(list.size() / 2), list.constLast(), static_cast<long long>(list.size()));
}
} // namespace

int main(int argc, char **argv)
{
    // The platform must be set before QApplication is created, so that no display is needed.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    QTemporaryDir folder;
    BeamerControlHolder holder;
    LiveSurveyWindow window(folder.path(), &holder, {});
    window.show();
    QStringList questions;
    for (int q = 1; q <= questionCount; ++q)
        questions.append(u"Frage %1"_s.arg(q));
    if (!window.startSurvey(questions, QHostAddress::LocalHost)) {
        std::printf("the survey did not start\n");
        return 1;
    }
    window.beamerButton_Action();
    // The window's first paint comes before the guests, as it does at a party.
    if (!QTest::qWaitForWindowExposed(&window))
        std::printf("the window was not shown\n");
    // Gives the window's first paint and any pending events 200 ms to settle, so they do not fall
    // into the burst's measurements.
    QTest::qWait(200);
    crowd(window);
    answerTimes(window);
    return 0;
}
