#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The head of an HTTP/1.x request as the program's small servers read it:
// the request line and the few headers they look at.
struct HttpRequestHead
{
    QByteArray method;
    QByteArray path; // without the query
    bool http11 = false;
    bool closeAfter = false; // the client wants the connection closed after the answer
    bool upgradeWebSocket = false;
    bool chunked = false; // a Transfer-Encoding was given
    qint64 contentLength = 0;
    QByteArray origin;
    QByteArray contentType; // lower case

    bool hasBody() const { return chunked || contentLength > 0; }

    // None when the bytes (without the empty line that ends them) are no
    // HTTP/1.x head, or give a Content-Length that is not one number.
    static std::optional<HttpRequestHead> parse(QByteArrayView bytes);
};

// Reads one request from the start of what a connection sent so far, within
// the bounds a server sets, and says what to answer one that oversteps them.
class HttpRequestReader
{
public:
    struct Limits
    {
        int maxHeadBytes = 4096;
        // 0: the reader leaves bodies to the server, which takes none.
        int maxBodyBytes = 0;
        // Only printable ASCII, tab, CR and LF in the head.
        bool plainTextOnly = false;
    };

    struct Result
    {
        enum class State { Incomplete, Complete, Refused } state = State::Incomplete;
        QByteArray status;        // when refused: "400 Bad Request", ...
        HttpRequestHead head;     // when complete
        qsizetype headBytes = 0;  // the head with its empty line
        qsizetype totalBytes = 0; // the head and the body
        QByteArray body;
    };

    explicit HttpRequestReader(const Limits &limits) : mlimits(limits) {}

    Result read(QByteArrayView bytes) const;
    // How many bytes a server needs to look at to read a head.
    qsizetype lookAhead() const { return mlimits.maxHeadBytes + 1; }

private:
    Limits mlimits;
};

// A file of a page that a server hands out from the program's resources.
struct HttpPageFile
{
    QByteArrayView path;
    const char16_t *resource;
    QByteArrayView type;

    // Its bytes, read from the resources once: a crowd of phones loads a
    // page hundreds of times within a minute. Any thread may ask.
    QByteArray bytes() const;
};

// An answer with the headers every page of the program's servers gets: the
// page loads only what `contentSecurity` allows, nothing is cached or sniffed.
QByteArray httpResponse(QByteArrayView status, QByteArrayView type, QByteArrayView body,
                        bool keepAlive, QByteArrayView contentSecurity);
