#pragma once
// Server side of HTTP/1.1: reads requests from the bytes a connection receives.

#include <QByteArray>
#include <QList>
#include <optional>
#include <utility>

namespace korva::http {

/// One request as received.
struct Request {
    QByteArray method;
    QByteArray target; ///< as sent: origin form ("/x") or absolute form ("http://host/x")
    QByteArray version;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; ///< chunked transfer already decoded
    QByteArray raw;  ///< every byte of the request as it arrived

    /// Value of the first header of that name (compared without regard to case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    /// Path of the target, without scheme, host and query: "/x" for "http://host/x?a=1".
    QByteArray path() const;
};

/// Incremental reader: feed what arrives, take the requests that are complete (pipelined ones too).
class RequestParser {
public:
    static constexpr qsizetype MaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype MaxBodyBytes = 64 * 1024 * 1024;

    void feed(const QByteArray& bytes) { buffer_ += bytes; }
    /// The next complete request, or nullopt while more bytes are needed or after a malformed request
    /// (see failed()).
    std::optional<Request> take();
    /// The bytes received cannot be a request: the connection should answer 400 and close.
    bool failed() const { return failed_; }

private:
    std::optional<Request> fail();
    /// Decodes a chunked body starting at offset; false while incomplete. Sets end past the last chunk.
    bool readChunked(qsizetype offset, QByteArray& body, qsizetype& end);

    QByteArray buffer_;
    bool failed_ = false;
};

/// An answer as sent: status line, the headers, Content-Length, blank line, body.
QByteArray responseBytes(int status, const QByteArray& reason, const QByteArray& body,
                         const QList<std::pair<QByteArray, QByteArray>>& headers = {});

} // namespace korva::http
