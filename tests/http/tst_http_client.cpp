// The blocking HTTP client against a real server on 127.0.0.1: the bytes it sends, how it reports
// answers and failures.
#include "LoopbackServer.h"
#include "platform/http/HttpClient.h"

#include <QElapsedTimer>
#include <QTest>

using korva::http::Client;
using korva::test::LoopbackServer;

// Each test starts a LoopbackServer on a free port, sends through the blocking client and then
// checks both what the client returned or threw and what the server received. Answers below 300
// come back as the body, other statuses as ProtocolError, and a missing connection or answer as
// ConnectionError. Server and client share one thread, so the server can read and reply only while
// the client's wait keeps that thread's events running.
class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void proxiedRequestIsSentInAbsoluteForm();
    void directRequestIsSentInOriginForm();
    void clearRequestKeepsOnlyTheMethod();
    void answers_data();
    void answers();
    void refusedConnection();
    void readTimeout();
};

void TestHttpClient::proxiedRequestIsSentInAbsoluteForm() {
    LoopbackServer server;
    Client client;
    // The default of two minutes is checked before any setter is called.
    QCOMPARE(client.readTimeout(), 120000);
    // The address's host need not resolve: the proxy (our server) gets it whole.
    client.setProxy("127.0.0.1", server.port());
    client.setContentType("application/json");
    client.setBasicAuthentication("usuário", "s3nh@:x");
    const QByteArray body = "{\r\n  \"nome\":\"Açougue\"\r\n}";
    QCOMPARE(client.put(QUrl("http://cloud.invalid/api/escala"), body),
             QByteArray(R"({"result":1,"status":"ok"})"));

    QCOMPARE(server.requests().size(), 1);
    const korva::http::Request& request = server.requests().first();
    QVERIFY2(request.raw.startsWith("PUT http://cloud.invalid/api/escala HTTP/1.1\r\n"),
             request.raw.constData());
    QCOMPARE(request.header("Host"), QByteArray("cloud.invalid"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // User and password are joined as UTF-8 before encoding. The password has a colon of its own,
    // which does no harm because Basic credentials are split at the first one.
    QCOMPARE(request.header("Authorization"), "Basic " + QByteArray("usuário:s3nh@:x").toBase64());
    QCOMPARE(request.body, body);
    // The body follows the blank line byte for byte, with its CR LF and UTF-8 untouched and no
    // chunk framing around it.
    QVERIFY(request.raw.endsWith("\r\n\r\n" + body));
}

void TestHttpClient::directRequestIsSentInOriginForm() {
    LoopbackServer server;
    Client client;
    // Without a proxy the address itself must carry the server's port, and the target shrinks to
    // path and query.
    client.post(QUrl(QString("http://127.0.0.1:%1/api/x?a=1").arg(server.port())), "{}");
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().method, QByteArray("POST"));
    QCOMPARE(server.requests().first().target, QByteArray("/api/x?a=1"));
}

void TestHttpClient::clearRequestKeepsOnlyTheMethod() {
    LoopbackServer server;
    Client client;
    client.setProxy("127.0.0.1", server.port());
    client.setMethod("PUT");
    client.setContentType("text/plain");
    client.setBasicAuthentication("a", "b");
    client.setHeader("X-Lote", "7");
    client.clearRequest();
    // Set again after the clearing, so the check below sees the new type and not the "text/plain"
    // from before.
    client.setContentType("application/json");
    // The address names no port, so the request reaches this server only because clearRequest()
    // leaves the proxy in place too.
    client.send(QUrl("http://127.0.0.1/r"), "{}");
    const korva::http::Request& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(request.header("Authorization").isEmpty());
    QVERIFY(request.header("X-Lote").isEmpty());
}

void TestHttpClient::answers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("extraHeader");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("ok") << 200 << QByteArray() << QByteArray(R"({"result":1})");
    QTest::newRow("created, empty body") << 201 << QByteArray() << QByteArray();
    QTest::newRow("server error keeps body") << 500 << QByteArray() << QByteArray(R"({"erro":"falhou"})");
    QTest::newRow("unauthorized keeps body") << 401 << QByteArray("WWW-Authenticate") << QByteArray("negado");
    QTest::newRow("not found") << 404 << QByteArray() << QByteArray("sem recurso");
    QTest::newRow("redirect not followed") << 302 << QByteArray("Location") << QByteArray("movido");
}

void TestHttpClient::answers() {
    QFETCH(int, status);
    QFETCH(QByteArray, extraHeader);
    QFETCH(QByteArray, body);
    LoopbackServer server;
    LoopbackServer::Answer answer;
    answer.status = status;
    answer.reason = "Reason";
    answer.body = body;
    // These two statuses get the header that could tempt a client into a second request: a
    // challenge for 401, a new address for 302.
    if (extraHeader == "WWW-Authenticate")
        answer.headers.append({extraHeader, R"(Basic realm="cloud")"});
    else if (extraHeader == "Location")
        answer.headers.append(
            {extraHeader, QString("http://127.0.0.1:%1/elsewhere").arg(server.port()).toUtf8()});
    server.setAnswer(answer);
    Client client;
    client.setProxy("127.0.0.1", server.port());
    client.setBasicAuthentication("u", "p");
    try {
        const QByteArray received = client.put(QUrl("http://127.0.0.1/r"), "{}");
        // Reaching this line means no exception was thrown, which is right only for the 200 and
        // 201 rows.
        QVERIFY2(status < 300, "an error status was reported as success");
        QCOMPARE(received, body);
    } catch (const korva::http::ProtocolError& error) {
        QVERIFY2(status >= 300, error.what());
        QCOMPARE(error.status(), status);
        QCOMPARE(error.body(), body);
    }
    // One request exactly: the 401 was not retried with the same credentials, and the redirect,
    // which points back at this very server, was not followed.
    QCOMPARE(server.requests().size(), 1);
}

// Listening and closing again yields a port number that was free a moment ago and where nobody
// answers now.
void TestHttpClient::refusedConnection() {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), since a server that is not listening reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    Client client;
    client.setProxy("127.0.0.1", port);
    try {
        client.put(QUrl("http://127.0.0.1/r"), "{}");
        QFAIL("no error for a refused connection");
    } catch (const korva::http::ConnectionError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).startsWith("conexão recusada por 127.0.0.1:"), error.what());
    }
}

void TestHttpClient::readTimeout() {
    LoopbackServer server;
    LoopbackServer::Answer answer;
    answer.silent = true;
    server.setAnswer(answer);
    Client client;
    client.setProxy("127.0.0.1", server.port());
    // Replaces the two-minute default, and the same 300 must turn up in the message.
    client.setReadTimeout(300);
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        client.put(QUrl("http://127.0.0.1/r"), "{}");
        QFAIL("no error for a silent server");
    } catch (const korva::http::ConnectionError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QString("tempo esgotado: 300 ms sem resposta do servidor"));
    }
    // The bound is far above 300 ms to allow for a slow machine, yet far below the default, so a
    // setting that was ignored would show.
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    // The server did get the request, so it was the answer that timed out and not the connection,
    // and the client did not send it again.
    QCOMPARE(server.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
