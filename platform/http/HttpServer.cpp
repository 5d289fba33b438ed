/*
 * Turns the bytes of a connection into requests and builds the bytes of an answer. The parser
 * gathers input in one buffer, and take() cuts a request off its front only once headers and body
 * are complete; until then the buffer stays untouched and the next call parses it again from the
 * start. A malformed request makes the parser refuse for good, so a caller that gets nothing has
 * to ask failed() whether to wait or give up.
 */
#include "platform/http/HttpServer.h"

namespace korva::http {

QByteArray Request::header(const QByteArray& name) const {
    for (const auto& [headerName, value] : headers)
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QByteArray Request::path() const {
    QByteArray path = target;
    if (const qsizetype scheme = path.indexOf("://"); scheme >= 0) {
        const qsizetype slash = path.indexOf('/', scheme + 3);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    if (const qsizetype query = path.indexOf('?'); query >= 0)
        path.truncate(query);
    return path;
}

std::optional<Request> RequestParser::fail() {
    // Nothing sets this back, so bytes fed later are never parsed; where the next request would
    // begin is unknown.
    failed_ = true;
    buffer_.clear();
    return std::nullopt;
}

std::optional<Request> RequestParser::take() {
    if (failed_)
        return std::nullopt;
    const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return buffer_.size() > MaxHeaderBytes ? fail() : std::nullopt;

    // Splitting at '\n' leaves a '\r' on the lines, which the trimming below removes.
    const QList<QByteArray> lines = buffer_.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/"))
        return fail();
    Request request{requestLine[0], requestLine[1], requestLine[2], {}, {}, {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Refuses a line without a colon (-1) and one with an empty name (0).
        if (colon <= 0)
            return fail();
        request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }

    const qsizetype bodyStart = headerEnd + 4;
    qsizetype end = bodyStart;
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        // False means either incomplete or malformed; in the latter case readChunked() has already
        // called fail().
        if (!readChunked(bodyStart, request.body, end))
            return std::nullopt;
    } else {
        // Stays true without a Content-Length, which then counts as an empty body.
        bool ok = true;
        const QByteArray lengthText = request.header("Content-Length");
        const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
        if (!ok || length < 0 || length > MaxBodyBytes)
            return fail();
        if (buffer_.size() - bodyStart < length)
            return std::nullopt;
        request.body = buffer_.mid(bodyStart, length);
        end = bodyStart + length;
    }
    request.raw = buffer_.left(end);
    // Bytes after this request remain as the start of the next one.
    buffer_.remove(0, end);
    return request;
}

QByteArray responseBytes(int status, const QByteArray& reason, const QByteArray& body,
                         const QList<std::pair<QByteArray, QByteArray>>& headers) {
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const auto& [name, value] : headers)
        bytes += name + ": " + value + "\r\n";
    return bytes + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

bool RequestParser::readChunked(qsizetype offset, QByteArray& body, qsizetype& end) {
    for (;;) {
        const qsizetype lineEnd = buffer_.indexOf("\r\n", offset);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal and anything after ';' is ignored: "1A;x=1" gives 26.
        const qsizetype size =
            buffer_.mid(offset, lineEnd - offset).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || body.size() + size > MaxBodyBytes) {
            fail();
            return false;
        }
        const qsizetype dataStart = lineEnd + 2;
        if (size == 0) {
            // Trailer lines, if any, end with an empty line.
            const qsizetype trailerEnd = buffer_.indexOf("\r\n", dataStart) == dataStart
                                             ? dataStart
                                             : buffer_.indexOf("\r\n\r\n", dataStart) + 2;
            if (trailerEnd < dataStart || buffer_.size() < trailerEnd + 2)
                return false;
            end = trailerEnd + 2;
            return true;
        }
        // The 2 is the line break that closes the chunk's data.
        if (buffer_.size() < dataStart + size + 2)
            return false;
        body += buffer_.mid(dataStart, size);
        offset = dataStart + size + 2;
    }
}

} // namespace korva::http
