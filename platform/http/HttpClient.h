#pragma once
// A blocking HTTP client on libcurl: one request at a time on the calling thread, answered or failed
// before send() returns, within bounds of silence, overall time and answer size.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace korva::http {

/// "HTTP 401 Unauthorized", or "HTTP 401" when the server gave no reason.
QString statusText(int status, const QString& reason);

/// The server answered with a status other than 2xx; the body of its answer is kept.
class ProtocolError : public std::runtime_error {
public:
    ProtocolError(int status, const QString& reason, QByteArray body, const QString& location = {});
    int status() const { return status_; }
    const QString& reason() const { return reason_; }
    const QByteArray& body() const { return body_; }
    /// Where a redirect pointed (not followed); empty otherwise.
    const QString& location() const { return location_; }
    /// "HTTP 302 Found", with where a redirect pointed.
    QString statusText() const;

private:
    int status_;
    QString reason_;
    QByteArray body_;
    QString location_;
};

/// The exchange did not complete: refused, host not found, a limit passed, the answer cut short, TLS
/// failed, cancelled. The message says why, in Portuguese, for the log and the user.
class ConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Calls off exchanges from outside: set by whoever stops the work (a progress window's "Cancelar"),
/// seen by every client that holds it before it sends and while it waits. Stays set until reset.
class Cancellation {
public:
    void cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    void reset() noexcept { cancelled_.store(false, std::memory_order_relaxed); }
    bool cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

/// Kept-alive connections. Clients given the same object reuse each other's connections, so a client
/// made for each exchange does not connect anew each time. One thread at a time.
class Connections {
public:
    Connections();
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;
    void* handle() const { return multi_; }

private:
    void* multi_;
};

/// Blocking client. The request settings (method, content type, credentials, headers) stay until
/// clearRequest(); proxy and limits stay for the client's life.
class Client {
public:
    static constexpr int DefaultReadTimeout = 120000;
    static constexpr int DefaultDeadline = 300000;
    static constexpr qint64 DefaultMaxAnswerBytes = 16 * 1024 * 1024;
    /// How often, at most, the waiting hook runs while an exchange waits.
    static constexpr int WaitingInterval = 40;

    explicit Client(std::shared_ptr<Connections> connections = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /// Sends plain http requests to this HTTP proxy, which gets the address whole as request target.
    void setProxy(const QString& host, quint16 port);
    QString proxyHost() const { return proxyHost_; }
    quint16 proxyPort() const { return proxyPort_; }

    /// Longest silence, in milliseconds: no byte sent or received (connecting included). Any byte counts,
    /// a header line trickled one byte at a time too.
    void setReadTimeout(int milliseconds) { readTimeout_ = milliseconds; }
    int readTimeout() const { return readTimeout_; }
    /// Longest whole exchange, in milliseconds, however steadily bytes arrive.
    void setDeadline(int milliseconds) { deadline_ = milliseconds; }
    int deadline() const { return deadline_; }
    /// Largest answer body; a longer one is abandoned as soon as it passes the limit.
    void setMaxAnswerBytes(qint64 bytes);
    qint64 maxAnswerBytes() const { return maxAnswerBytes_; }

    /// Seen before each request and while it waits; a cancelled exchange throws ConnectionError.
    void setCancellation(std::shared_ptr<const Cancellation> cancellation);
    /// Runs on the calling thread while an exchange waits, at most every WaitingInterval ms. By default
    /// the thread's paint, timer and socket events are processed, user input held back.
    void setWaiting(std::function<void()> waiting);
    /// Trusts only these authorities (PEM) for https instead of the system's.
    void setCaCertificates(const QByteArray& pem);

    void setMethod(const QByteArray& method) { method_ = method; }
    QByteArray method() const { return method_; }
    void setContentType(const QByteArray& contentType) { contentType_ = contentType; }
    QByteArray contentType() const { return contentType_; }
    /// Sends these credentials with every request (no wait for the server's challenge).
    void setBasicAuthentication(const QString& user, const QString& password);
    void setHeader(const QByteArray& name, const QByteArray& value);
    /// Forgets content type, credentials and headers; the method stays.
    void clearRequest();

    /// Sends the request with the method set and returns the body of a successful (2xx) answer whole.
    /// Throws ProtocolError for any other status (redirects are not followed) and ConnectionError when
    /// no complete answer arrives within the limits.
    QByteArray send(const QUrl& url, const QByteArray& body);
    QByteArray post(const QUrl& url, const QByteArray& body);
    QByteArray put(const QUrl& url, const QByteArray& body);

    /// Status and reason of the last answer (0 and empty when none arrived).
    int lastStatus() const { return lastStatus_; }
    QString lastReason() const { return lastReason_; }

private:
    struct Transfer;
    using Clock = std::chrono::steady_clock;
    void prepare(const QUrl& url, const QByteArray& body, Transfer& transfer);
    /// Rebuilds libcurl's header list only when the request's headers changed since the last request.
    void prepareHeaders();
    /// Drives the transfer to its end or until a limit abandons it; libcurl's result code.
    int run(Transfer& transfer);
    int result(void* loop) const;
    [[noreturn]] void fail(const Transfer& transfer, int code, const QUrl& url);

    std::shared_ptr<Connections> connections_;
    void* easy_;
    QString proxyHost_;
    quint16 proxyPort_ = 0;
    int readTimeout_ = DefaultReadTimeout;
    int deadline_ = DefaultDeadline;
    qint64 maxAnswerBytes_ = DefaultMaxAnswerBytes;
    std::shared_ptr<const Cancellation> cancellation_;
    std::function<void()> waiting_;
    QByteArray method_ = "GET";
    QByteArray contentType_;
    QList<std::pair<QByteArray, QByteArray>> headers_;
    /// The header list given to libcurl and what it was built from.
    struct HeaderList;
    std::unique_ptr<HeaderList> sentHeaders_;
    int lastStatus_ = 0;
    QString lastReason_;
};

} // namespace korva::http
