// The one HTTP request reader of the program's servers: what it takes as a
// whole request, what it waits for, and what it refuses with which status,
// within the bounds a server sets.
#include "common/HttpRequest.h"

#include <QTest>

using State = HttpRequestReader::Result::State;
// Needed so that State can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(State)

class tst_HttpRequest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the bytes received and the reader's bounds, then what it must answer; status
    // is compared only for refusals, and path, closeAfter and body only for complete requests.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxBodyBytes"); // 0: bodies are the server's
        QTest::addColumn<bool>("plainTextOnly");
        QTest::addColumn<State>("state");
        QTest::addColumn<QByteArray>("status"); // when refused
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QByteArray>("body");
        // A head that announces 5 body bytes; rows append to it what has arrived so far.
        const QByteArray post = "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
        // A complete request carries no status.
        const auto complete = [](QByteArray path, bool closeAfter, QByteArray body = {}) {
            return std::make_tuple(State::Complete, QByteArray(), path, closeAfter, body);
        };
        // Unpacks a tuple of outcomes into the columns, in the order they were added.
        const auto row = [](const char *name, QByteArray bytes, int body, bool text,
                            std::tuple<State, QByteArray, QByteArray, bool, QByteArray> out) {
            QTest::newRow(name) << bytes << body << text << std::get<0>(out) << std::get<1>(out)
                                << std::get<2>(out) << std::get<3>(out) << std::get<4>(out);
        };
        // Still waiting: no status, path or body yet.
        const auto waits =
            std::make_tuple(State::Incomplete, QByteArray(), QByteArray(), false, QByteArray());
        const auto refused = [](QByteArray status) {
            return std::make_tuple(State::Refused, status, QByteArray(), false, QByteArray());
        };

        // The query is left out of the path. Plain ASCII passes even with plainTextOnly set.
        row("a page, its query left out", "GET /a?b=c HTTP/1.1\r\nHost: x\r\n\r\n", 0, true,
            complete("/a", false));
        // HTTP/1.0 closes after the answer unless Keep-Alive is asked for; any other Connection
        // value still closes. HTTP/1.1 stays open unless asked to close.
        row("HTTP/1.0 closes", "GET / HTTP/1.0\r\n\r\n", 0, false, complete("/", true));
        row("HTTP/1.0 kept alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 0, false,
            complete("/", false));
        row("HTTP/1.0, another connection header", "GET / HTTP/1.0\r\nConnection: x\r\n\r\n", 0,
            false, complete("/", true));
        row("HTTP/1.1 asks to close", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", 0, false,
            complete("/", true));
        row("the head still coming", "GET / HTTP/1.1\r\nHost", 0, false, waits);
        // The 80-byte header runs over the reader's head bound of 64 bytes.
        row("a head too long", "GET / HTTP/1.1\r\nX: " + QByteArray(80, 'a') + "\r\n\r\n", 0, false,
            refused("431 Request Header Fields Too Large"));
        // Refused as soon as the bound is passed, without waiting for the head's end.
        row("a head too long, unfinished", "GET / HTTP/1.1\r\nX: " + QByteArray(80, 'a'), 0, false,
            refused("431 Request Header Fields Too Large"));
        row("no HTTP", "HELLO\r\n\r\n", 0, false, refused("400 Bad Request"));
        row("a header without a name", "GET / HTTP/1.1\r\n: x\r\n\r\n", 0, false,
            refused("400 Bad Request"));
        // Two lengths are refused even when they agree.
        row("two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx", 8,
            false, refused("400 Bad Request"));
        // A signed length is not taken as a number.
        row("a length that is no number", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 8, false,
            refused("400 Bad Request"));
        // Byte 0x01 in the path is refused only where plainTextOnly is set.
        row("binary where only text is taken", "GET /\x01 HTTP/1.1\r\n\r\n", 0, true,
            refused("400 Bad Request"));
        row("binary where the server does not mind", "GET /\x01 HTTP/1.1\r\n\r\n", 0, false,
            complete("/\x01", false));
        // Two of the five body bytes: the reader waits for the rest.
        row("a body still coming", post + "ab", 8, true, waits);
        // Exactly five bytes are taken as the body; "GET" is left for the next request and is not
        // counted in totalBytes.
        row("a body whole, the next request behind it", post + "abcdeGET", 8, true,
            complete("/a", false, "abcde"));
        // Refused for its announced size (5 over a bound of 4), though all of it has arrived.
        row("a body too large", post + "abcde", 4, true, refused("413 Content Too Large"));
        // No chunked bodies: only Content-Length is taken.
        row("a chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 8, true,
            refused("411 Length Required"));
        // With a body bound of 0 the head alone completes; the body stays in the server's buffer.
        row("a body left to the server", post + "ab", 0, true, complete("/a", false));
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxBodyBytes);
        QFETCH(bool, plainTextOnly);
        QFETCH(State, state);
        // The first bound, 64, is the one the 80-byte header rows run over.
        const HttpRequestReader reader({64, maxBodyBytes, plainTextOnly});
        const HttpRequestReader::Result result = reader.read(bytes);
        QCOMPARE(result.state, state);
        if (state == State::Refused)
            QTEST(result.status, "status");
        if (state != State::Complete)
            return;
        QTEST(result.head.path, "path");
        QTEST(result.head.closeAfter, "closeAfter");
        // For the full-body row, the head ends at 35, so 35 + 4 + 5 = 44 bytes are taken and "GET"
        // remains; with a body bound of 0, only the 39 bytes of the head are taken.
        QTEST(result.body, "body");
        // What the server takes from its buffer: the head and the body it read.
        QCOMPARE(result.totalBytes, bytes.indexOf("\r\n\r\n") + 4 + result.body.size());
    }
};

// No widgets are needed, so no GUI application is made.
QTEST_GUILESS_MAIN(tst_HttpRequest)
#include "tst_httprequest.moc"
