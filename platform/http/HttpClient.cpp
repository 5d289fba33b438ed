#include "platform/http/HttpClient.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <curl/curl.h>

namespace korva::http {
namespace {

using std::chrono::milliseconds;

/// The first wait is short: a server on the same thread (a test's, a demo's) answers once its events run.
constexpr milliseconds FirstWaiting{5};

/// libcurl is set up once per process, before the first handle.
void initialiseOnce() {
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)done;
}

CURL* easy(void* handle) {
    return static_cast<CURL*>(handle);
}

CURLM* multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

/// "120 s", or "300 ms" for the short limits of tests and tools.
QString duration(int milliseconds) {
    return milliseconds % 1000 == 0 ? QStringLiteral("%1 s").arg(milliseconds / 1000)
                                    : QStringLiteral("%1 ms").arg(milliseconds);
}

QString size(qint64 bytes) {
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

/// The paint, timer and socket events of the calling thread, when it is the application's.
void processEventsWithoutInput() {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

/// Removes the transfer from the connections' loop on every way out; an unfinished one closes its
/// connection there.
class Attached {
public:
    Attached(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) { curl_multi_add_handle(multi_, easy_); }
    ~Attached() { curl_multi_remove_handle(multi_, easy_); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

} // namespace

/// The header lines libcurl sends, kept from one request to the next while the headers stay the same.
struct Client::HeaderList {
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;
    curl_slist* lines = nullptr;

    HeaderList(const QByteArray& type, const QList<std::pair<QByteArray, QByteArray>>& all)
        : contentType(type), headers(all) {
        // No content type of libcurl's own and no wait for "100 Continue" on big bodies.
        add("Content-Type: " + contentType);
        add("Expect:");
        for (const auto& [name, value] : headers)
            add(name + ": " + value);
    }
    ~HeaderList() { curl_slist_free_all(lines); }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;

private:
    void add(const QByteArray& line) { lines = curl_slist_append(lines, line.constData()); }
};

/// One exchange in progress: what the callbacks fill in and what the wait loop watches.
struct Client::Transfer {
    enum class Abandoned { No, Silence, Deadline, TooLarge, Cancelled };

    qint64 maxBytes = 0;
    QByteArray body;
    QByteArray statusLine;
    Abandoned abandoned = Abandoned::No;

    static size_t write(char* data, size_t, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        if (t.body.size() + static_cast<qint64>(count) > t.maxBytes) {
            t.abandoned = Abandoned::TooLarge;
            return 0;
        }
        t.body.append(data, static_cast<qsizetype>(count));
        return count;
    }

    static size_t header(char* data, size_t, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        // Each answer starts with its status line (a "100 Continue" may come before the real one).
        if (count > 5 && std::memcmp(data, "HTTP/", 5) == 0)
            t.statusLine = QByteArray(data, static_cast<qsizetype>(count)).trimmed();
        return count;
    }

    /// "Unauthorized" of "HTTP/1.1 401 Unauthorized".
    QString reason() const {
        const QList<QByteArray> parts = statusLine.split(' ');
        return parts.size() > 2 ? QString::fromUtf8(statusLine.mid(parts[0].size() + parts[1].size() + 2))
                                : QString();
    }
};

QString statusText(int status, const QString& reason) {
    return QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed();
}

ProtocolError::ProtocolError(int status, const QString& reason, QByteArray body, const QString& location)
    : std::runtime_error(http::statusText(status, reason).toStdString()), status_(status), reason_(reason),
      body_(std::move(body)), location_(location) {}

QString ProtocolError::statusText() const {
    QString text = http::statusText(status_, reason_);
    if (!location_.isEmpty())
        text += QStringLiteral(", redirecionamento para %1 não seguido").arg(location_);
    return text;
}

Connections::Connections() {
    initialiseOnce();
    multi_ = curl_multi_init();
}

Connections::~Connections() {
    curl_multi_cleanup(multi(multi_));
}

Client::Client(std::shared_ptr<Connections> connections)
    : connections_(connections ? std::move(connections) : std::make_shared<Connections>()),
      easy_(curl_easy_init()), waiting_(processEventsWithoutInput) {
    CURL* handle = easy(easy_);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::header);
    // Never a proxy of the environment: only the one set here, for every host.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswerBytes_));
}

Client::~Client() {
    curl_easy_cleanup(easy(easy_));
}

void Client::setProxy(const QString& host, quint16 port) {
    proxyHost_ = host;
    proxyPort_ = port;
    const QByteArray proxy = host.isEmpty() ? QByteArray() : host.toUtf8() + ':' + QByteArray::number(port);
    curl_easy_setopt(easy(easy_), CURLOPT_PROXY, proxy.constData());
}

void Client::setMaxAnswerBytes(qint64 bytes) {
    maxAnswerBytes_ = bytes;
    curl_easy_setopt(easy(easy_), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(bytes));
}

void Client::setCancellation(std::shared_ptr<const Cancellation> cancellation) {
    cancellation_ = std::move(cancellation);
}

void Client::setWaiting(std::function<void()> waiting) {
    waiting_ = std::move(waiting);
}

void Client::setCaCertificates(const QByteArray& pem) {
    curl_blob blob{const_cast<char*>(pem.constData()), static_cast<size_t>(pem.size()), CURL_BLOB_COPY};
    curl_easy_setopt(easy(easy_), CURLOPT_CAINFO_BLOB, pem.isEmpty() ? nullptr : &blob);
}

void Client::setBasicAuthentication(const QString& user, const QString& password) {
    setHeader("Authorization", "Basic " + (user + u':' + password).toUtf8().toBase64());
}

void Client::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& header : headers_)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    headers_.append({name, value});
}

void Client::clearRequest() {
    contentType_.clear();
    headers_.clear();
}

QByteArray Client::post(const QUrl& url, const QByteArray& body) {
    setMethod("POST");
    return send(url, body);
}

QByteArray Client::put(const QUrl& url, const QByteArray& body) {
    setMethod("PUT");
    return send(url, body);
}

void Client::prepare(const QUrl& url, const QByteArray& body, Transfer& transfer) {
    CURL* handle = easy(easy_);
    transfer.maxBytes = maxAnswerBytes_;
    curl_easy_setopt(handle, CURLOPT_URL, url.toEncoded().constData());
    if (method_ == "GET" && body.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
    } else {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method_.constData());
    }
    prepareHeaders();
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
}

void Client::prepareHeaders() {
    if (sentHeaders_ && sentHeaders_->contentType == contentType_ && sentHeaders_->headers == headers_)
        return;
    auto list = std::make_unique<HeaderList>(contentType_, headers_);
    curl_easy_setopt(easy(easy_), CURLOPT_HTTPHEADER, list->lines);
    sentHeaders_ = std::move(list);
}

// The connections' loop, run here rather than inside libcurl, so that the limits are watched to the
// millisecond and the waiting hook runs at a steady rate however quiet the peer is.
int Client::run(Transfer& transfer) {
    CURLM* loop = multi(connections_->handle());
    const Attached attached(loop, easy(easy_));
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + milliseconds(deadline_);
    const milliseconds silence(readTimeout_);
    Clock::time_point lastActivity = start;
    Clock::time_point nextWaiting = start + FirstWaiting;
    using Abandoned = Transfer::Abandoned;
    for (int events = 0;;) {
        int running = 0;
        curl_multi_perform(loop, &running);
        if (transfer.abandoned != Abandoned::No)
            return CURLE_OK;
        if (!running)
            return result(loop);
        Clock::time_point now = Clock::now();
        if (events > 0)
            lastActivity = now;
        if (now >= nextWaiting && waiting_) {
            waiting_();
            now = Clock::now();
            nextWaiting = now + milliseconds(WaitingInterval);
        }
        if (cancellation_ && cancellation_->cancelled())
            transfer.abandoned = Abandoned::Cancelled;
        else if (now - lastActivity >= silence)
            transfer.abandoned = Abandoned::Silence;
        else if (now >= deadline)
            transfer.abandoned = Abandoned::Deadline;
        if (transfer.abandoned != Abandoned::No)
            return CURLE_OK;
        const Clock::time_point wake = std::min({nextWaiting, deadline, lastActivity + silence});
        const auto wait = std::chrono::duration_cast<milliseconds>(wake - now).count() + 1;
        // Any event on the transfer's socket is the peer's doing (a byte received, room to send, a close),
        // so a header line trickled a byte at a time is not silence.
        curl_multi_poll(loop, nullptr, 0, static_cast<int>(wait), &events);
    }
}

int Client::result(void* loop) const {
    int code = CURLE_OK;
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi(loop), &pending))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy(easy_))
            code = message->data.result;
    return code;
}

QByteArray Client::send(const QUrl& url, const QByteArray& body) {
    lastStatus_ = 0;
    lastReason_.clear();
    if (cancellation_ && cancellation_->cancelled())
        throw ConnectionError("envio cancelado pelo usuário");
    Transfer transfer;
    prepare(url, body, transfer);
    const int code = run(transfer);

    CURL* handle = easy(easy_);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    lastStatus_ = static_cast<int>(status);
    lastReason_ = transfer.reason();
    if (transfer.abandoned != Transfer::Abandoned::No || code != CURLE_OK)
        fail(transfer, code, url);
    if (status < 200 || status > 299) {
        const char* location = nullptr;
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
        throw ProtocolError(lastStatus_, lastReason_, std::move(transfer.body),
                            location ? QString::fromUtf8(location) : QString());
    }
    return std::move(transfer.body);
}

void Client::fail(const Transfer& transfer, int code, const QUrl& url) {
    using Abandoned = Transfer::Abandoned;
    CURL* handle = easy(easy_);
    const QString host = proxyHost_.isEmpty() ? url.host() : proxyHost_;
    const int port =
        proxyHost_.isEmpty() ? url.port(url.scheme() == QLatin1String("https") ? 443 : 80) : proxyPort_;
    QString message;
    if (transfer.abandoned == Abandoned::Cancelled) {
        message = QStringLiteral("envio cancelado pelo usuário");
    } else if (transfer.abandoned == Abandoned::Silence) {
        message = QStringLiteral("tempo esgotado: %1 sem resposta do servidor").arg(duration(readTimeout_));
    } else if (transfer.abandoned == Abandoned::Deadline) {
        message = QStringLiteral("tempo esgotado: a troca passou do prazo de %1").arg(duration(deadline_));
    } else if (transfer.abandoned == Abandoned::TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        message = QStringLiteral("resposta grande demais: passou do limite de %1").arg(size(maxAnswerBytes_));
    } else {
        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            message = QStringLiteral("servidor %1 não encontrado").arg(host);
            break;
        case CURLE_COULDNT_CONNECT: {
            long error = 0;
            curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &error);
            message = error == ECONNREFUSED
                          ? QStringLiteral("conexão recusada por %1:%2").arg(host).arg(port)
                          : QStringLiteral("não foi possível conectar a %1:%2").arg(host).arg(port);
            break;
        }
        case CURLE_PARTIAL_FILE: {
            curl_off_t announced = -1;
            curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            message = announced >= 0
                          ? QStringLiteral("resposta incompleta: recebidos %1 de %2 bytes anunciados")
                                .arg(transfer.body.size())
                                .arg(announced)
                          : QStringLiteral("resposta incompleta: a conexão fechou antes do fim");
            break;
        }
        case CURLE_GOT_NOTHING:
            message = QStringLiteral("o servidor fechou a conexão sem responder");
            break;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            message = QStringLiteral("resposta incompleta ou malformada: a conexão falhou durante a troca");
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            message = QStringLiteral("certificado do servidor %1 não é confiável").arg(host);
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            message = QStringLiteral("falha na conexão segura (TLS) com %1").arg(host);
            break;
        case CURLE_OPERATION_TIMEDOUT:
            message = QStringLiteral("tempo esgotado");
            break;
        default:
            message = QStringLiteral("falha de comunicação com %1:%2 (código %3 do transporte)")
                          .arg(host)
                          .arg(port)
                          .arg(code);
        }
    }
    if (lastStatus_ > 0)
        message += " (" + statusText(lastStatus_, lastReason_) + ')';
    throw ConnectionError(message.toStdString());
}

} // namespace korva::http
