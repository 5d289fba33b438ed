#pragma once
// A blocking HTTP client: one request at a time, answered or failed before send() returns.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;

namespace korva::http {

/// The server answered with an error status; the body of its answer is kept.
class ProtocolError : public std::runtime_error {
public:
    ProtocolError(int status, const QString& reason, QByteArray body);
    int status() const { return status_; }
    const QByteArray& body() const { return body_; }

private:
    int status_;
    QByteArray body_;
};

/// The exchange did not complete (refused, timed out, name not resolved, TLS failure); the message says
/// why.
class ConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Blocking client on Qt's network access with a local event loop. The request settings (method, content
/// type, credentials) stay until clearRequest(); proxy and read time-out stay for the client's life.
class Client {
public:
    static constexpr int DefaultReadTimeout = 120000;

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /// Sends plain http requests to this HTTP proxy, which gets the address whole as request target.
    void setProxy(const QString& host, quint16 port);
    QString proxyHost() const { return proxyHost_; }
    quint16 proxyPort() const { return proxyPort_; }

    /// Longest wait, in milliseconds, for the next bytes of the answer.
    void setReadTimeout(int milliseconds) { readTimeout_ = milliseconds; }
    int readTimeout() const { return readTimeout_; }

    void setMethod(const QByteArray& method) { method_ = method; }
    QByteArray method() const { return method_; }
    void setContentType(const QByteArray& contentType) { contentType_ = contentType; }
    QByteArray contentType() const { return contentType_; }
    /// Sends these credentials with every request (no wait for the server's challenge).
    void setBasicAuthentication(const QString& user, const QString& password);
    void setHeader(const QByteArray& name, const QByteArray& value);
    /// Forgets content type, credentials and headers; the method stays.
    void clearRequest();

    /// Sends the request with the method set and returns the body of a successful (2xx) answer.
    /// Throws ProtocolError for any other status (redirects are not followed) and ConnectionError when
    /// no answer arrives.
    QByteArray send(const QUrl& url, const QByteArray& body);
    QByteArray post(const QUrl& url, const QByteArray& body);
    QByteArray put(const QUrl& url, const QByteArray& body);

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    QString proxyHost_;
    quint16 proxyPort_ = 0;
    int readTimeout_ = DefaultReadTimeout;
    QByteArray method_ = "GET";
    QByteArray contentType_;
    QList<std::pair<QByteArray, QByteArray>> headers_;
};

} // namespace korva::http
