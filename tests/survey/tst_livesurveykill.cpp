// The program killed while a burst of guests answers: every answer a phone
// was told "angekommen" for is in the survey's file, and the next start
// finds the survey to go on with.
#include "Files.h"
#include "GuestRequests.h"
#include "survey/GuestServer.h"
#include "survey/LiveSurvey.h"
#include "survey/SurveyForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int questionCount = 5;

// The survey's side of the test, in a process of its own that can be killed.
int serveSurvey(const QString &folder)
{
    QStringList questions;
    for (int q = 1; q <= questionCount; ++q)
        questions.append(u"Frage %1"_s.arg(q));
    LiveSurvey survey(folder, questions);
    GuestServer server;
    server.setSurvey(&survey);
    if (!server.start(QHostAddress::LocalHost))
        return 1;
    std::printf("PORT %d\n", int(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// A guest's phone: one request in flight, its answer collected.
struct Phone
{
    TestGuest guest = TestGuest::make();
    QStringList answers;
    std::unique_ptr<QTcpSocket> socket;
    QByteArray reply;
};
} // namespace

class tst_LiveSurveyKill : public QObject
{
    Q_OBJECT

private slots:
    void killedDuringABurst()
    {
        QTemporaryDir folder;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {u"--serve"_s, folder.path()});
        QVERIFY(child.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return child.canReadLine(); }, 20000));
        const QByteArray line = child.readLine().trimmed();
        QVERIFY2(line.startsWith("PORT "), line.constData());
        const quint16 port = quint16(line.mid(5).toUInt());
        const QByteArray survey = [&] {
            const QByteArray state = rawState(port);
            const qsizetype at = state.indexOf("\"survey\":\"");
            return state.mid(at + 10, state.indexOf('"', at + 10) - at - 10);
        }();
        QVERIFY(!survey.isEmpty());

        // 240 phones from 60 addresses, ten more every 20 ms, so that the
        // kill lands while answers are still coming in.
        std::vector<Phone> phones(240);
        for (size_t i = 0; i < phones.size(); ++i) {
            Phone &p = phones[i];
            for (int q = 1; q <= questionCount; ++q)
                p.answers.append(u"Gast %1 Antwort %2"_s.arg(i).arg(q));
            p.socket = std::make_unique<QTcpSocket>();
            QVERIFY(p.socket->bind(QHostAddress(u"127.0.3.%1"_s.arg(i % 60 + 1))));
            QTcpSocket *socket = p.socket.get();
            const QByteArray request = postRequest(p.guest.body(survey, p.answers));
            connect(socket, &QTcpSocket::connected, socket,
                    [socket, request] { socket->write(request); });
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, &p] { p.reply += socket->readAll(); });
            QTimer::singleShot(int(i / 10) * 20, socket, [socket, port] {
                socket->connectToHost(QHostAddress::LocalHost, port);
            });
        }
        const auto told = [&] {
            return int(std::count_if(phones.cbegin(), phones.cend(),
                                     [](const Phone &p) { return statusOf(p.reply) == "200"; }));
        };
        QVERIFY(QTest::qWaitFor([&] { return told() >= 40; }, 60000));
        child.kill();
        child.waitForFinished();
        // Replies the program sent before it died may still be on their way.
        QTest::qWait(300);
        const int toldBeforeKill = told();
        QVERIFY(toldBeforeKill < int(phones.size())); // the kill came mid-burst

        const auto leftover = LiveSurvey::leftover(folder.path());
        QVERIFY(leftover);
        const QString csvPath = QDir(folder.path()).filePath(leftover->csvFileName);
        const QList<SurveyQuestion> read = SurveyForm::questionsFromCsv(readFile(csvPath));
        QCOMPARE(read.size(), questionCount);
        int found = 0;
        for (const Phone &p : phones) {
            if (statusOf(p.reply) != "200")
                continue;
            for (int q = 0; q < questionCount; ++q)
                QVERIFY2(read.at(q).answers.contains(p.answers.at(q)), qPrintable(p.answers.at(q)));
            ++found;
        }
        QCOMPARE(found, toldBeforeKill);
        QCOMPARE(leftover->data.guests.size(), read.constFirst().answers.size());
    }

private:
    static QByteArray rawState(quint16 port)
    {
        return exchangeFrom(QHostAddress::LocalHost, port,
                            "GET /stand HTTP/1.1\r\nConnection: close\r\n\r\n");
    }
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArrayView(argv[1]) == "--serve")
        return serveSurvey(QString::fromLocal8Bit(argv[2]));
    tst_LiveSurveyKill test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_livesurveykill.moc"
