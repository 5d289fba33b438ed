/*
 * Answers HTTP requests on the loopback address and keeps the JSON payloads it receives in memory.
 * listen opens the optional record file and then the port; each connection has its own parser, and
 * a complete request goes through record, then answer, then back out on the same socket. answer
 * checks the credentials, the method and the body in that order, and files a payload in payloads_
 * under request path and payloadKey, where a GET on that path finds it. The work hangs on Qt
 * signals, so an event loop must run before a client gets a reply.
 */
#include "apps/korva-cloud-sandbox/CloudSandbox.h"

#include <QTcpSocket>
#include <memory>

namespace korva::sandbox {

using json::Json;

namespace {

// toStdString yields UTF-8, the encoding the JSON library needs to dump accented text. In this
// file result is 1 for success and 0 for a refusal or failure.
Json status(int result, const QString& text) {
    Json body = Json::object();
    body["result"] = result;
    body["status"] = text.toStdString();
    return body;
}

// dump would keep the quotes of a string, so strings are read directly: the id "12" and the number
// 12 both give the key 12 and land on the same entry.
QString scalarText(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

/// The user name of a Basic Authorization header, for the record (the password never goes there).
QString basicUser(const QByteArray& authorization) {
    if (!authorization.startsWith("Basic "))
        return {};
    // mid(6) skips "Basic " with its space. The first colon ends the user name, so credentials
    // "ana:x:y" give "ana".
    const QByteArray credentials = QByteArray::fromBase64(authorization.mid(6));
    return QString::fromUtf8(credentials.left(credentials.indexOf(':')));
}

} // namespace

// options_ is declared before expectedAuthorization_ and so is filled first. The header must be
// built from options_, because the parameter has already been moved from.
CloudSandbox::CloudSandbox(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      expectedAuthorization_("Basic " + (options_.user + u':' + options_.password).toUtf8().toBase64()) {
    connect(&server_, &QTcpServer::newConnection, this, &CloudSandbox::acceptConnections);
}

bool CloudSandbox::listen(quint16 port) {
    // The file comes before the port, so a bad path fails without taking the port. Append keeps
    // the lines of earlier runs.
    if (!options_.recordPath.isEmpty()) {
        recordFile_.setFileName(options_.recordPath);
        if (!recordFile_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            error_ = recordFile_.fileName() + ": " + recordFile_.errorString();
            return false;
        }
    }
    if (!server_.listen(QHostAddress::LocalHost, port)) {
        error_ = server_.errorString();
        return false;
    }
    return true;
}

// The first place that holds a plain value wins, so the order of the list matters: a body with
// id_lote_abate 7 at the top and a lote_abate array gives "7". Objects and arrays found at a place
// are passed over.
QString CloudSandbox::payloadKey(const Json& payload) {
    // Send and delete bodies of one kind give the same key: the schedule's date, the lot id, the
    // cloud system's purchase order id.
    static const char* const places[] = {"/data_abate",
                                         "/id_lote_abate",
                                         "/id_ordem_compra_gado",
                                         "/lote_abate/0/data",
                                         "/lote_abate/0/id_lote_abate",
                                         "/carcaca_pesagem/0/id_lote_abate",
                                         "/recebimento/0/id_ordem_compra_integracao"};
    for (const char* place : places) {
        const Json::json_pointer pointer(place);
        // contains is asked first because at throws when the path is not there.
        if (payload.contains(pointer) && payload.at(pointer).is_primitive())
            return scalarText(payload.at(pointer));
    }
    return {};
}

void CloudSandbox::acceptConnections() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The lambda owns the parser, which holds a half-received request between two readyRead
        // signals and is freed along with the socket's connections.
        auto parser = std::make_shared<http::RequestParser>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, parser] {
            parser->feed(socket->readAll());
            // One read may complete several requests or none, so requests are taken until the
            // parser has no whole one left.
            while (auto request = parser->take()) {
                // Recording before answering means that refused requests and bodies that fail to
                // parse leave a line too.
                record(*request);
                const Answer reply = answer(*request);
                QList<std::pair<QByteArray, QByteArray>> headers = {
                    {"Content-Type", "application/json; charset=utf-8"}};
                if (reply.challenge)
                    headers.append(std::pair<QByteArray, QByteArray>("WWW-Authenticate",
                                                                     R"(Basic realm="korva-cloud-sandbox")"));
                socket->write(http::responseBytes(reply.status, reply.reason,
                                                  QByteArray::fromStdString(reply.body.dump()), headers));
                emit answered(QString("%1 %2 %3")
                                  .arg(QString::fromUtf8(request->method), QString::fromUtf8(request->path()))
                                  .arg(reply.status));
                // disconnectFromHost sends what is still waiting to be written before it closes,
                // so the client gets its reply.
                if (request->header("Connection").compare("close", Qt::CaseInsensitive) == 0)
                    socket->disconnectFromHost();
            }
            if (parser->failed()) {
                socket->write(http::responseBytes(
                    400, "Bad Request", QByteArray::fromStdString(status(0, "requisição inválida").dump()),
                    {{"Content-Type", "application/json; charset=utf-8"}}));
                socket->disconnectFromHost();
            }
        });
    }
}

CloudSandbox::Answer CloudSandbox::answer(const http::Request& request) {
    if (!authorized(request))
        return {401, "Unauthorized", status(0, "não autorizado"), true};
    if (request.method == "GET") {
        // value returns an empty map for an unknown path without adding it, so such a GET answers
        // 200 with {}.
        Json kept = Json::object();
        for (const auto& [key, payload] : payloads_.value(request.path()).asKeyValueRange())
            kept[key.toStdString()] = payload;
        return {200, "OK", kept};
    }
    if (request.method != "PUT" && request.method != "POST")
        return {405, "Method Not Allowed", status(0, "método não aceito")};
    Json payload;
    try {
        payload = json::parse(request.body.toStdString());
    } catch (const json::Error& error) {
        return {400, "Bad Request", status(0, QString("corpo não é JSON: ") + error.what())};
    }
    // Tested after the credentials and the JSON, so 401 and 400 still occur in this mode; the
    // payload is not kept.
    if (options_.fail)
        return {200, "OK", status(0, "falha simulada")};
    // The key has to be read before the payload is moved into kept below.
    const QString key = payloadKey(payload);
    Json kept = Json::object();
    kept["method"] = request.method.toStdString();
    kept["payload"] = std::move(payload);
    // A second payload with the same key replaces the first. Payloads without a known key share
    // the empty key, so one path keeps just the latest of them.
    payloads_[request.path()][key] = std::move(kept);
    return {200, "OK", status(1, "ok")};
}

bool CloudSandbox::authorized(const http::Request& request) const {
    return request.header("Authorization") == expectedAuthorization_;
}

void CloudSandbox::record(const http::Request& request) {
    if (!recordFile_.isOpen())
        return;
    Json line = Json::object();
    line["method"] = request.method.toStdString();
    line["target"] = request.target.toStdString();
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers)
        headers[name.toStdString()] = name.compare("Authorization", Qt::CaseInsensitive) == 0
                                          ? "Basic (user " + basicUser(value).toStdString() + ")"
                                          : value.toStdString();
    line["headers"] = std::move(headers);
    line["body"] = request.body.toStdString();
    // With the replace handler, bytes that are not UTF-8 become replacement characters; the
    // default handler would throw. The compact dump escapes line breaks inside strings, which
    // keeps a request on one line.
    recordFile_.write(QByteArray::fromStdString(line.dump(-1, ' ', false, Json::error_handler_t::replace)) +
                      '\n');
    recordFile_.flush();
}

} // namespace korva::sandbox
