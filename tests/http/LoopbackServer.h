#pragma once
// An HTTP server on 127.0.0.1 for tests: keeps every request with its raw bytes and gives the answer it
// was told to, or none at all.

#include "platform/http/HttpServer.h"

#include <QHostAddress>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace korva::test {

class LoopbackServer {
public:
    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body = R"({"result":1,"status":"ok"})";
        QList<std::pair<QByteArray, QByteArray>> headers = {{"Content-Type", "application/json"}};
        bool silent = false;        ///< read the request and never answer
        QByteArray raw;             ///< bytes sent instead of a well-formed answer
        bool close = false;         ///< close the connection once the answer is out
        int trickle = 0;            ///< milliseconds between single bytes of the body; 0: all at once
        qsizetype trickleFrom = -1; ///< the first byte trickled, when not the body's first
    };

    /// Plain HTTP, or HTTPS with this configuration (certificate and key).
    explicit LoopbackServer(const QSslConfiguration* tls = nullptr) {
        if (tls) {
            auto ssl = std::make_unique<QSslServer>();
            ssl->setSslConfiguration(*tls);
            server_ = std::move(ssl);
        } else {
            server_ = std::make_unique<QTcpServer>();
        }
        // A TLS connection is pending only once its handshake is done.
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(),
                         [this] { acceptAll(); });
        server_->listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return server_->serverPort(); }
    void setAnswer(Answer answer) { answer_ = std::move(answer); }
    const QList<http::Request>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

private:
    void acceptAll() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto parser = std::make_shared<http::RequestParser>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, parser] {
                parser->feed(socket->readAll());
                while (auto request = parser->take()) {
                    requests_.append(*request);
                    if (!answer_.silent)
                        respond(socket);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void respond(QTcpSocket* socket) {
        const QByteArray bytes = answer_.raw.isEmpty() ? http::responseBytes(answer_.status, answer_.reason,
                                                                             answer_.body, answer_.headers)
                                                       : answer_.raw;
        if (answer_.trickle <= 0) {
            socket->write(bytes);
            if (answer_.close)
                socket->disconnectFromHost();
            return;
        }
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(answer_.trickleFrom >= 0 ? answer_.trickleFrom
                                                                         : bytes.indexOf("\r\n\r\n") + 4);
        socket->write(bytes.left(*sent));
        QObject::connect(timer, &QTimer::timeout, socket, [socket, bytes, sent] {
            if (*sent < bytes.size())
                socket->write(bytes.mid((*sent)++, 1));
        });
        timer->start(answer_.trickle);
    }

    std::unique_ptr<QTcpServer> server_;
    Answer answer_;
    QList<http::Request> requests_;
};

} // namespace korva::test
