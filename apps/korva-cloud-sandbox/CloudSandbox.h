#pragma once
// A local stand-in for the cloud API: accepts the client's requests (absolute-form targets included),
// checks Basic authentication, answers as the cloud API does and keeps what it received.

#include "platform/http/HttpServer.h"
#include "platform/json/Json.h"

#include <QFile>
#include <QMap>
#include <QObject>
#include <QTcpServer>

namespace korva::sandbox {

struct Options {
    QString user;
    QString password;
    bool fail = false;  ///< answer every valid request with a failure of the cloud API
    QString recordPath; ///< one JSON line per request received; none when empty
};

class CloudSandbox : public QObject {
    Q_OBJECT
public:
    explicit CloudSandbox(Options options, QObject* parent = nullptr);

    /// Opens the record file and listens on 127.0.0.1 (port 0 picks a free one); false with
    /// errorString() when either fails.
    bool listen(quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return error_; }

    /// Last payload received per resource (request path) and key, with its method.
    const QMap<QByteArray, QMap<QString, json::Json>>& payloads() const { return payloads_; }

    /// The key of a payload: the first of the schedule's date, the lot id or the purchase order id
    /// found where the client puts it; empty when none is there.
    static QString payloadKey(const json::Json& payload);

signals:
    /// One line per answered request, for the console: "PUT /v1/escala-abate 200".
    void answered(const QString& line);

private:
    struct Answer {
        int status;
        QByteArray reason;
        json::Json body;
        bool challenge = false;
    };

    void acceptConnections();
    Answer answer(const http::Request& request);
    bool authorized(const http::Request& request) const;
    void record(const http::Request& request);

    Options options_;
    QByteArray expectedAuthorization_;
    QTcpServer server_;
    QFile recordFile_;
    QString error_;
    QMap<QByteArray, QMap<QString, json::Json>> payloads_;
};

} // namespace korva::sandbox
