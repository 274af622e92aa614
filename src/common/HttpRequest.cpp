/*
 * Reads HTTP/1.x requests out of a growing byte buffer and builds responses.
 * HttpRequestReader::read finds the blank line ending the head and enforces the head size limit
 * and the optional printable-only rule. It parses the head with HttpRequestHead::parse and, when
 * bodies are allowed, waits for Content-Length bytes. It returns the default result while more
 * bytes are needed, Refused with a status line, or Complete. HttpPageFile::bytes reads each
 * resource once and serves it from a process-wide cache.
 */
#include "HttpRequest.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <mutex>

namespace {
// Allows printable ASCII plus CR, LF and tab; a UTF-8 byte such as 0xC3 fails.
bool plainText(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\r' && c != '\n' && c != '\t') || u >= 0x7f)
            return false;
    }
    return true;
}
} // namespace

std::optional<HttpRequestHead> HttpRequestHead::parse(QByteArrayView bytes)
{
    // Split on LF only; the trimmed calls below remove each trailing CR.
    const QList<QByteArray> lines = bytes.toByteArray().split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // "GET /a HTTP/1.1" passes, but a double space adds an empty part, making four parts, and is
    // refused.
    if (first.size() != 3 || !first.at(2).startsWith("HTTP/1."))
        return std::nullopt;
    HttpRequestHead head;
    head.method = first.at(0);
    head.path = first.at(1);
    // "/state?x=1" becomes "/state".
    if (const qsizetype query = head.path.indexOf('?'); query >= 0)
        head.path.truncate(query);
    head.http11 = first.at(2) == "HTTP/1.1";
    // HTTP/1.0 closes by default and 1.1 keeps the connection alive unless a Connection header
    // says otherwise.
    head.closeAfter = !head.http11;
    bool lengthSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or one that starts with a colon, rejects the whole head.
        if (colon <= 0)
            return std::nullopt;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        const QByteArray lower = value.toLower();
        if (name == "connection") {
            head.closeAfter =
                lower.contains("close") || (!head.http11 && !lower.contains("keep-alive"));
        } else if (name == "content-length") {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            // A second Content-Length is refused even when it repeats the same value.
            if (!ok || length < 0 || lengthSeen)
                return std::nullopt;
            head.contentLength = length;
            lengthSeen = true;
        } else if (name == "transfer-encoding") {
            // Any Transfer-Encoding value counts as chunked.
            head.chunked = true;
        } else if (name == "upgrade") {
            head.upgradeWebSocket = lower == "websocket";
        } else if (name == "origin") {
            head.origin = value;
        } else if (name == "content-type") {
            head.contentType = lower;
        }
    }
    return head;
}

HttpRequestReader::Result HttpRequestReader::read(QByteArrayView bytes) const
{
    Result result;
    const auto refuse = [&result](const char *status) {
        result.state = Result::State::Refused;
        result.status = status;
        return result;
    };
    const qsizetype end = bytes.indexOf(QByteArrayView("\r\n\r\n"));
    // With no end found yet, the request is refused only once the buffered bytes already exceed
    // the limit.
    if (end < 0)
        return bytes.size() > mlimits.maxHeadBytes ? refuse("431 Request Header Fields Too Large")
                                                   : result;
    // The limit covers the blank line: with a limit of 8192, an end at 8190 gives 8194 and is
    // refused.
    if (end + 4 > mlimits.maxHeadBytes)
        return refuse("431 Request Header Fields Too Large");
    const QByteArrayView headBytes = bytes.first(end);
    if (mlimits.plainTextOnly && !plainText(headBytes))
        return refuse("400 Bad Request");
    std::optional<HttpRequestHead> head = HttpRequestHead::parse(headBytes);
    if (!head)
        return refuse("400 Bad Request");
    result.headBytes = end + 4;
    result.totalBytes = result.headBytes;
    if (mlimits.maxBodyBytes > 0) {
        // Only bodies delimited by a length are read, so chunked ones are refused.
        if (head->chunked)
            return refuse("411 Length Required");
        if (head->contentLength > mlimits.maxBodyBytes)
            return refuse("413 Content Too Large");
        result.totalBytes += head->contentLength;
        // For example, a 100-byte head with length 20 needs 120 bytes; a buffer of 110 keeps
        // waiting.
        if (bytes.size() < result.totalBytes)
            return result; // the body is still coming
        result.body = bytes.sliced(result.headBytes, head->contentLength).toByteArray();
    }
    result.head = std::move(*head);
    result.state = Result::State::Complete;
    return result;
}

QByteArray httpResponse(QByteArrayView status, QByteArrayView type, QByteArrayView body,
                        bool keepAlive, QByteArrayView contentSecurity)
{
    QByteArray response = "HTTP/1.1 " + status.toByteArray() + "\r\n";
    if (!type.isEmpty())
        response += "Content-Type: " + type.toByteArray() + "\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Content-Security-Policy: " + contentSecurity.toByteArray() + "\r\n";
    response += "X-Content-Type-Options: nosniff\r\n"
                "Referrer-Policy: no-referrer\r\n"
                "Cache-Control: no-store\r\n";
    response += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    response += "\r\n";
    response += body;
    return response;
}

QByteArray HttpPageFile::bytes() const
{
    // Shared by every HttpPageFile; a file that cannot be opened is cached as empty and is not
    // read again.
    static std::mutex mutex;
    static QHash<QString, QByteArray> read;
    const QString name = QString::fromUtf16(resource);
    const std::lock_guard lock(mutex);
    const auto found = read.constFind(name);
    if (found != read.cend())
        return *found;
    QFile file(name);
    return read[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
