#include "platform/http/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace korva::http {

ProtocolError::ProtocolError(int status, const QString& reason, QByteArray body)
    : std::runtime_error(QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason).toStdString()),
      status_(status), body_(std::move(body)) {}

Client::Client() : manager_(std::make_unique<QNetworkAccessManager>()) {}

Client::~Client() = default;

void Client::setProxy(const QString& host, quint16 port) {
    proxyHost_ = host;
    proxyPort_ = port;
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

QByteArray Client::send(const QUrl& url, const QByteArray& body) {
    QNetworkRequest request(url);
    request.setTransferTimeout(readTimeout_);
    // A redirect is answered to the caller, never followed with the credentials to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!contentType_.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType_);
    for (const auto& [name, value] : headers_)
        request.setRawHeader(name, value);
    manager_->setProxy(proxyHost_.isEmpty()
                           ? QNetworkProxy(QNetworkProxy::NoProxy)
                           : QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost_, proxyPort_));

    const std::unique_ptr<QNetworkReply> reply(manager_->sendCustomRequest(request, method_, body));
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // The transfer time-out surfaces as a cancelled operation; nothing else cancels our requests.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw ConnectionError(
                QStringLiteral("Read timed out after %1 ms").arg(readTimeout_).toStdString());
        throw ConnectionError(reply->errorString().toStdString());
    }
    QByteArray answer = reply->readAll();
    const int code = status.toInt();
    if (code < 200 || code > 299)
        throw ProtocolError(code, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                            std::move(answer));
    return answer;
}

} // namespace korva::http
